#include "libraries/LibraryError.h"
#include "libraries/TovrelSupport/TovrelSupport.h"

#include <QTest>

class tst_support : public QObject {
    Q_OBJECT
private slots:
    void trim();
    void formatLong_data();
    void formatLong();
    void fileName_data();
    void fileName();
    void buildFileName_data();
    void buildFileName();
    void filePathJoinsBackToThePath();
    void isInIDE();
    void failingOperationsThrowTheirStatus();
};

void tst_support::trim() {
    QCOMPARE(tsTrimEx(QStringLiteral(" \t\r\n\u00A0anime\u00A0 \n")), QStringLiteral("anime"));
    QCOMPARE(tsTrimEx(QStringLiteral("a b")), QStringLiteral("a b"));
    QCOMPARE(tsTrimEx(QStringLiteral("   ")), QString());
}

void tst_support::formatLong_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1000) << "1\u00A0000";
    QTest::newRow("millions") << qint64(12345678) << "12\u00A0345\u00A0678";
    QTest::newRow("past 2 GiB") << qint64(3000000000) << "3\u00A0000\u00A0000\u00A0000";
    QTest::newRow("negative") << qint64(-1234) << "-1\u00A0234";
    QTest::newRow("negative three digits") << qint64(-123) << "-123";
}

void tst_support::formatLong() {
    QFETCH(qint64, number);
    QFETCH(QString, expected);
    QCOMPARE(tsFormatLong(number), expected);
}

void tst_support::fileName_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path") << "/home/user/Pictures/my picture.jpg"
                          << "my picture.jpg";
    QTest::newRow("relative path") << "321.jpg"
                                   << "321.jpg";
    QTest::newRow("direct link") << "http://img.example/anime/img/anime_321.jpg"
                                 << "anime_321.jpg";
    QTest::newRow("query dropped") << "http://h/download.php?path=nature/sea&img=5.jpg"
                                   << "download.php";
    QTest::newRow("fragment dropped") << "https://h/a/b.png#top"
                                      << "b.png";
    QTest::newRow("percent decoded") << "http://h/a/my%20cat.jpg"
                                     << "my cat.jpg";
    QTest::newRow("encoded slash replaced") << "http://h/a%2Fb.jpg"
                                            << "a_b.jpg";
    QTest::newRow("encoded control replaced") << "http://h/a%0Ab%00.jpg"
                                              << "a_b_.jpg";
    QTest::newRow("host only") << "http://h"
                               << "";
    QTest::newRow("trailing slash") << "http://h/dir/"
                                    << "";
    QTest::newRow("dot dot") << "http://h/a/%2E%2E"
                             << "";
    QTest::newRow("cyrillic") << "http://h/%D0%BA%D0%BE%D1%82.jpg"
                              << "кот.jpg";
    QTest::newRow("path to the parent") << "pictures/.."
                                        << "";
    QTest::newRow("path with NUL") << QStringLiteral("a/b") + QChar(0) + "c"
                                   << "";
    // 128 emoji are 512 bytes; shortening must not split one of them.
    QTest::newRow("long name shortened by whole characters")
        << "http://h/" + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(128)
        << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(63);
}

void tst_support::fileName() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(tsGetFileName(input), expected);
}

void tst_support::buildFileName_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/tmp/pics"
                           << "/tmp/pics/Descript.ion";
    QTest::newRow("trailing separator") << "/tmp/pics/"
                                        << "/tmp/pics/Descript.ion";
    QTest::newRow("root") << "/"
                          << "/Descript.ion";
    QTest::newRow("relative") << "."
                              << "./Descript.ion";
}

void tst_support::buildFileName() {
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(tsBuildFileName(folder, QStringLiteral("Descript.ion")), expected);
}

void tst_support::filePathJoinsBackToThePath() {
    for (const QString& path : {QStringLiteral("/tmp/pics/a.jpg"), QStringLiteral("/a.jpg")})
        QCOMPARE(tsBuildFileName(tsGetFilePath(path), tsGetFileName(path)), path);
}

void tst_support::isInIDE() {
    qputenv("VEXMOR_DEVELOPMENT_RUN", "1");
    QVERIFY(tsIsInIDE());
    qputenv("VEXMOR_DEVELOPMENT_RUN", "0");
    QVERIFY(!tsIsInIDE());
    qunsetenv("VEXMOR_DEVELOPMENT_RUN");
    QVERIFY(!tsIsInIDE());
}

void tst_support::failingOperationsThrowTheirStatus() {
    try {
        tsHighlightText(nullptr);
        QFAIL("no error raised");
    } catch (const LibraryError& error) {
        QVERIFY(error.status() < 0);
        QVERIFY(error.details().contains(QStringLiteral("tsHighlightText")));
    }
    QVERIFY_THROWS_EXCEPTION(LibraryError, tsGetFilePath(QString()));
}

QTEST_GUILESS_MAIN(tst_support)
#include "tst_support.moc"
