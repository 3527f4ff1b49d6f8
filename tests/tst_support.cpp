/*
 * Checks the support library's helpers for trimming, number formatting, file names and paths, plus
 * the way failures are raised. Most tests are tables: a slot ending in _data fills the rows, and
 * the slot of the same name runs once per row. Expected file names are compared as text and then,
 * unless empty, tried out by creating a file of that name in a temporary folder. Where Linux and
 * Windows differ, a row carries one expected name for each system.
 */
#include "libraries/LibraryError.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "libraries/TovrelSupport/TovrelSupportWindows.h"

#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_WIN
#include "support/WindowsFileAttributes.h"
#endif

namespace {

// Wine keeps Windows' names on a Linux file system, which takes 255 bytes of UTF-8 where NTFS
// takes 255 UTF-16 units: there a longer name cannot be created.
bool longerThanWineTakes(const QString& name) {
#ifdef Q_OS_WIN
    // Counts bytes, not QChars: 130 Cyrillic letters and ".jpg" are 134 UTF-16 units but 264
    // bytes, so that name counts as too long under Wine.
    return underWine() && name.toUtf8().size() > 255;
#else
    Q_UNUSED(name);
    return false;
#endif
}

// Whether a file of that name can be created, and is then listed under that very name.
bool createsAFileOfThatName(const QString& name) {
    // Declared before the file, so it is destroyed after it: the file is closed by the time the
    // folder is removed.
    QTemporaryDir folder;
    QFile file(folder.filePath(name));
    // Opening alone proves too little, as Windows opens "a.jpg." and creates "a.jpg"; the listing
    // shows the name really stored. Hidden entries are included because on Linux a name that
    // starts with a dot, such as "...", would otherwise be left out.
    return file.open(QIODevice::WriteOnly) &&
           QDir(folder.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{name};
}

} // namespace

// Qt Test finds the private slots by name and pairs each one with its _data slot, so the two must
// be renamed together.
class tst_support : public QObject {
    Q_OBJECT
private slots:
    void trim();
    void formatLong_data();
    void formatLong();
    void fileName_data();
    void fileName();
    void fileNameAsTheSystemTakesIt_data();
    void fileNameAsTheSystemTakesIt();
    void buildFileName_data();
    void buildFileName();
    void filePathJoinsBackToThePath();
    void isInIDE();
    void failingOperationsThrowTheirStatus();
};

void tst_support::trim() {
    // No-break spaces go along with ordinary blanks and line ends, whatever their order; blanks
    // inside the text stay.
    QCOMPARE(tsTrimEx(QStringLiteral(" \t\r\n\u00A0anime\u00A0 \n")), QStringLiteral("anime"));
    QCOMPARE(tsTrimEx(QStringLiteral("a b")), QStringLiteral("a b"));
    QCOMPARE(tsTrimEx(QStringLiteral("   ")), QString());
}

void tst_support::formatLong_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    // Groups are joined with a no-break space, U+00A0; an ordinary space in the expected text
    // would fail.
    QTest::newRow("four digits") << qint64(1000) << "1\u00A0000";
    QTest::newRow("millions") << qint64(12345678) << "12\u00A0345\u00A0678";
    // Larger than a signed 32-bit number holds, so a conversion to int on the way would show here.
    QTest::newRow("past 2 GiB") << qint64(3000000000) << "3\u00A0000\u00A0000\u00A0000";
    QTest::newRow("negative") << qint64(-1234) << "-1\u00A0234";
    // The minus sign is not counted as a digit: no separator comes between it and a full group of
    // three.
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
    // The query has a slash of its own: cutting at the last slash before dropping the query would
    // give "sea&img=5.jpg".
    QTest::newRow("query dropped") << "http://h/download.php?path=nature/sea&img=5.jpg"
                                   << "download.php";
    QTest::newRow("fragment dropped") << "https://h/a/b.png#top"
                                      << "b.png";
    QTest::newRow("percent decoded") << "http://h/a/my%20cat.jpg"
                                     << "my cat.jpg";
    // The path is split before it is decoded; the other way round, %2F would act as a separator
    // and leave "b.jpg".
    QTest::newRow("encoded slash replaced") << "http://h/a%2Fb.jpg"
                                            << "a_b.jpg";
    QTest::newRow("encoded control replaced") << "http://h/a%0Ab%00.jpg"
                                              << "a_b_.jpg";
    // Qt reads a name that starts with one without it, and could not open the file again.
    QTest::newRow("byte-order marks around") << "http://h/%EF%BB%BFa.jpg%EF%BB%BF"
                                             << "a.jpg";
    QTest::newRow("byte-order mark alone") << "\ufeff"
                                           << "";
    // In a link the mark is stripped, but a path gives no name at all: without the mark it would
    // name a different file.
    QTest::newRow("path of a name after a byte-order mark") << "/tmp/\ufeff\u20f6"
                                                            << "";
    QTest::newRow("host only") << "http://h"
                               << "";
    QTest::newRow("trailing slash") << "http://h/dir/"
                                    << "";
    // Decodes to "..", the parent folder, which is no file name.
    QTest::newRow("dot dot") << "http://h/a/%2E%2E"
                             << "";
    QTest::newRow("cyrillic") << "http://h/%D0%BA%D0%BE%D1%82.jpg"
                              << "кот.jpg";
    QTest::newRow("path to the parent") << "pictures/.."
                                        << "";
    // The NUL is added as a QChar because a plain literal would end at it. Unlike the encoded one
    // in a link, it is not replaced: the path gives no name.
    QTest::newRow("path with NUL") << QStringLiteral("a/b") + QChar(0) + "c"
                                   << "";
    // A name that no file system takes: half a character.
    QTest::newRow("lone surrogate") << QStringLiteral("pictures/a") + QChar(0xD800) + "b.jpg"
                                    << "";
    // A name is cut after its last whole character within 255 units: on Linux bytes of UTF-8, on
    // Windows UTF-16 units; in ASCII both are the same (the other rows are below).
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, 2 UTF-16 units
    QTest::newRow("255 bytes kept") << "http://h/" + QString(255, u'a') << QString(255, u'a');
    QTest::newRow("256 bytes") << "http://h/" + QString(256, u'a') << QString(255, u'a');
    // The emoji would end at byte 258 or at unit 256, past the limit either way, so it is dropped
    // whole and both systems expect the same 254 letters.
    QTest::newRow("emoji across the 255th UTF-16 unit")
        << "http://h/" + QString(254, u'a') + emoji << QString(254, u'a');
    // The leading blanks do not count towards the 255, and the cut takes the extension with it.
    QTest::newRow("8 000 000 letters, blanks at both ends")
        << "http://h/%20%20" + QString(8'000'000, u'a') + "%20.jpg" << QString(255, u'a');
    // Blanks must go before the name is cut: 300 of them would fill the 255 units and leave
    // nothing of "a.jpg".
    QTest::newRow("long blanks around a short name")
        << "http://h/" + QString(300, u' ') + "a.jpg" + QString(300, u' ') << "a.jpg";
    QTest::newRow("3 000 000 bytes of blanks before a name")
        << "http://h/" + QStringLiteral("%20").repeated(1'000'000) + "a.jpg"
        << "a.jpg";
    // Blanks must go after the cut as well: it leaves "a" and 254 blanks, of which only "a" may
    // remain.
    QTest::newRow("blanks where the name is cut") << "http://h/a" + QString(300, u' ') + "b.jpg"
                                                  << "a";
}

// Needs no exception for Wine, since the names expected in this table all fit in 255 bytes of
// UTF-8.
void tst_support::fileName() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString name = tsGetFileName(input);
    QCOMPARE(name, expected);
    // A proposed name is one that the file system takes as it stands.
    if (!name.isEmpty())
        QVERIFY(createsAFileOfThatName(name));
}

// A link's name that is too long is cut to fit, while a path's gives an empty result, as the row
// of 130 Cyrillic letters shows for Linux.
void tst_support::fileNameAsTheSystemTakesIt_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("onLinux");
    QTest::addColumn<QString>("onWindows");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, 2 UTF-16 units
    const QString ka = QStringLiteral("к");                      // 2 bytes
    const QString euro = QStringLiteral("€");                    // 3 bytes
    // Names are measured in the file system's own unit: 255 bytes of UTF-8 on Linux, 255 UTF-16
    // units on Windows (NTFS).
    QTest::newRow("emoji not split")
        << "http://h/" + emoji.repeated(128) << emoji.repeated(63) << emoji.repeated(127);
    // 3 + 63 × 4 = 255 bytes fills the Linux limit exactly; on Windows 3 + 100 × 2 = 203 units
    // need no cut.
    QTest::newRow("emoji after three letters")
        << "http://h/aaa" + emoji.repeated(100) << "aaa" + emoji.repeated(63)
        << "aaa" + emoji.repeated(100);
    // 85 × 3 = 255 bytes on Linux; on Windows 100 units fit whole.
    QTest::newRow("three-byte characters")
        << "http://h/" + euro.repeated(100) << euro.repeated(85) << euro.repeated(100);
    // Each letter takes six characters in the link, 2 bytes on Linux and one unit on Windows. A
    // 128th letter would make 256 bytes, so Linux stops at 127, with 254.
    QTest::newRow("percent-encoded cyrillic, 8 000 000 bytes")
        << "http://h/" + QStringLiteral("%D0%BA").repeated(8'000'000 / 6) << ka.repeated(127)
        << ka.repeated(255);
    // 264 bytes of UTF-8, 134 UTF-16 units: a name that only Windows takes.
    QTest::newRow("130 Cyrillic letters saved")
        << "/home/user/" + ka.repeated(130) + ".jpg" << QString() << ka.repeated(130) + ".jpg";
    // Windows drops trailing dots and blanks from the name it creates.
    QTest::newRow("trailing dot") << "http://h/a/a.jpg."
                                  << "a.jpg."
                                  << "a.jpg";
    // Dots and blanks are dropped in any mixture until another character ends the name; removing
    // only one kind would leave some behind.
    QTest::newRow("trailing blank and dots") << "http://h/a/b.jpg%20.%20.."
                                             << "b.jpg . .."
                                             << "b.jpg";
    // Three dots are an ordinary name on Linux, unlike ".."; on Windows nothing is left once they
    // are dropped.
    QTest::newRow("only dots") << "http://h/a/..."
                               << "..."
                               << "";
    QTest::newRow("path with a trailing dot") << "/home/user/a.jpg."
                                              << "a.jpg."
                                              << "a.jpg";
}

void tst_support::fileNameAsTheSystemTakesIt() {
    QFETCH(QString, input);
    const bool windows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
    const QString name = tsGetFileName(input);
    // The column is picked at run time. A Windows build under Wine is held to the Windows column
    // too; only the creation of names over 255 bytes is left out there.
    QTEST(name, windows ? "onWindows" : "onLinux");
    if (!name.isEmpty() && !longerThanWineTakes(name))
        QVERIFY(createsAFileOfThatName(name));
}

// Exactly one separator joins folder and name, whether or not the folder ends with one, and a
// relative folder stays relative.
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

// Splitting and joining must be inverses. The second path covers a file directly in the root,
// where the folder is the separator itself.
void tst_support::filePathJoinsBackToThePath() {
    for (const QString& path : {QStringLiteral("/tmp/pics/a.jpg"), QStringLiteral("/a.jpg")})
        QCOMPARE(tsBuildFileName(tsGetFilePath(path), tsGetFileName(path)), path);
}

void tst_support::isInIDE() {
    // The value counts, not just the variable's presence: "0" gives the same answer as no
    // variable. The environment belongs to the whole process, so the last step also clears it for
    // the tests that follow.
    qputenv("VEXMOR_DEVELOPMENT_RUN", "1");
    QVERIFY(tsIsInIDE());
    qputenv("VEXMOR_DEVELOPMENT_RUN", "0");
    QVERIFY(!tsIsInIDE());
    qunsetenv("VEXMOR_DEVELOPMENT_RUN");
    QVERIFY(!tsIsInIDE());
}

void tst_support::failingOperationsThrowTheirStatus() {
    // Caught by hand because the status and the details are examined; the macro below checks only
    // the exception's type. QFAIL is reached only when the call returns without throwing.
    try {
        tsHighlightText(nullptr);
        QFAIL("no error raised");
    } catch (const LibraryError& error) {
        QVERIFY(error.status() < 0);
        QVERIFY(error.details().contains(QStringLiteral("tsHighlightText")));
    }
    QVERIFY_THROWS_EXCEPTION(LibraryError, tsGetFilePath(QString()));
}

// Starts a QCoreApplication without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(tst_support)
#include "tst_support.moc"
