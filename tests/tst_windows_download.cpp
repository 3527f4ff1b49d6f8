// Downloads through the window on Windows, into a name as the user chose it: the file, the
// question and the description list all name the file that Windows created, in the ANSI code
// page's bytes (those of 1251 here).
#include "support/FileContents.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>

class tst_windows_download : public QObject {
    Q_OBJECT
private slots:
    void namesTheCreatedFile_data();
    void namesTheCreatedFile();
};

void tst_windows_download::namesTheCreatedFile_data() {
    QTest::addColumn<QString>("chosenName");
    QTest::addColumn<QString>("createdName");
    QTest::addColumn<QByteArray>("listedName");
    QTest::newRow("Cyrillic") << "моя картинка.jpg"
                              << "моя картинка.jpg"
                              << QByteArray("\xEC\xEE\xFF \xEA\xE0\xF0\xF2\xE8\xED\xEA\xE0.jpg");
    // Windows drops trailing dots and blanks from the name it creates.
    QTest::newRow("trailing dot") << "a.jpg."
                                  << "a.jpg" << QByteArray("a.jpg");
    QTest::newRow("typed trailing blank") << "b.jpg "
                                          << "b.jpg" << QByteArray("b.jpg");
}

void tst_windows_download::namesTheCreatedFile() {
    QFETCH(QString, chosenName);
    QFETCH(QString, createdName);
    QFETCH(QByteArray, listedName);
    if (GetACP() != 1251)
        QSKIP(qPrintable(QStringLiteral("The ANSI code page is %1, not 1251").arg(GetACP())));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestHttpServer server;
    server.route("/321.jpg", TestHttpServer::Reply::ok("the picture"));
    WindowFixture f;
    QVERIFY(f.waitExposed());
    const QString url = server.url("/321.jpg");

    f.downloadDirect(url, folder.filePath(chosenName));
    QCOMPARE(f.dialogs.order, (QStringList{"save", "message"}));
    const QString created = folder.filePath(createdName);
    QCOMPARE(f.dialogs.messages[0].text,
             QStringLiteral("Файл успешно сохранён под именем \"%1\". Открыть?")
                 .arg(QDir::toNativeSeparators(created)));
    QCOMPARE(fileContents(created), QByteArray("the picture"));
    QCOMPARE(fileContents(folder.filePath(QStringLiteral("Descript.ion"))),
             '"' + listedName + "\"  " + url.toLatin1() + "\r\n");
    QCOMPARE(f.platform.opened, QStringList{created});
}

QTEST_MAIN(tst_windows_download)
#include "tst_windows_download.moc"
