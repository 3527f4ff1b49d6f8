// Downloads through the window's two buttons, from a local server into the real file system,
// with the dialogs answered as a person would.
#include "Application.h"
#include "frmMain.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"
#include "support/FileContents.h"
#ifndef Q_OS_WIN
#include "support/FileStatus.h"
#endif
#include "support/TestBody.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using Reply = TestHttpServer::Reply;
// Qt Test keeps table cells as QVariants, so the types used as columns have to be known to the
// meta-type system.
Q_DECLARE_METATYPE(TestHttpServer::Reply)
Q_DECLARE_METATYPE(TestHttpServer::Framing)

namespace {

// The caption expected once a download is over. While one runs, the counts stand in brackets after
// the same words.
const QString Resting = QStringLiteral("Vexmor link parser");

// Three blocks' worth and more.
constexpr qsizetype PictureSize = 3 * 256 * 1024 + 1000;

} // namespace

// Each test routes a reply on the server, scripts the answers to the dialogs, starts the download
// through the window and then looks at the files, the dialogs, the captions and the request count.
// The checks follow the click directly, so they rely on the click returning only when the download
// is over.
class tst_download : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savesTheBodyByteForByte_data();
    void savesTheBodyByteForByte();
    void marksTheFileWithItsOrigin();
    void captionShowsTheProgress_data();
    void captionShowsTheProgress();
    void cancelledSaveAsSendsNothing();
    void onlyTheEmptyUrlShowsNoDialog_data();
    void onlyTheEmptyUrlShowsNoDialog();
    void replacesALongerFile();
    void descriptionList_data();
    void descriptionList();
    void blanksOfTheUrlStayInTheLine();

private:
    // Held by pointer so that init() can make them and cleanup() can drop them around each test
    // function and each of its data rows. No file, request or caption carries over from one row to
    // the next.
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<WindowFixture> f;

    QString inFolder(const QString& name) const { return folder->filePath(name); }
    QStringList entries() const { return folderEntries(folder->path()); }
};

// Runs before each row. A failed check here makes Qt Test skip the test function, so the tests can
// use all three objects without checking them again.
void tst_download::init() {
    server = std::make_unique<TestHttpServer>();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->waitExposed());
}

// The window goes first because it works with the other two: it downloads from the server into the
// folder.
void tst_download::cleanup() {
    f.reset();
    folder.reset();
    server.reset();
}

// The rows vary the button, the framing and the answer to the question, but not in every
// combination: the source button is tried only with a chunked reply, and the refusal only with the
// direct link.
void tst_download::savesTheBodyByteForByte_data() {
    QTest::addColumn<TestHttpServer::Framing>("framing");
    QTest::addColumn<bool>("fromSourceBox");
    QTest::addColumn<bool>("openAnswer");
    QTest::newRow("direct link, Content-Length, opened")
        << TestHttpServer::Framing::ContentLength << false << true;
    QTest::newRow("source link, chunked, opened")
        << TestHttpServer::Framing::Chunked << true << true;
    QTest::newRow("not opened") << TestHttpServer::Framing::ContentLength << false << false;
}

void tst_download::savesTheBodyByteForByte() {
    QFETCH(TestHttpServer::Framing, framing);
    QFETCH(bool, fromSourceBox);
    QFETCH(bool, openAnswer);
    Reply reply = Reply::ok(testBody(PictureSize));
    reply.framing = framing;
    // At 102,400 bytes a block, the 787,432 bytes of the picture make seven whole blocks and a
    // rest of 70,632, so block edges of the body and of the 256 KiB unit do not coincide.
    reply.blockSize = 100 * 1024;
    server->route("/anime/img/321.jpg", reply);
    const QString url = server->url("/anime/img/321.jpg");
    const QString path = inFolder(QStringLiteral("321.jpg"));
    // Both answers have to be in place before the click, since the dialogs come up while it is
    // being handled.
    f->dialogs.saveAnswer = path;
    f->dialogs.messageAnswer = openAnswer;
    if (fromSourceBox) {
        f->window.txtSourceURL->setText(url);
        f->window.cmdDownloadSource->click();
    } else {
        f->window.txtDirectURL->setText(url);
        f->window.cmdDownloadDirect->click();
    }

    QCOMPARE(fileContents(path), testBody(PictureSize));
    QCOMPARE(server->requestCount(), 1);
    // A mismatch leaves the method here, so the first save request and the first message are
    // looked up below only after both dialogs were shown.
    QCOMPARE(f->dialogs.order, (QStringList{"save", "message"}));
    QCOMPARE(f->dialogs.saveRequests[0].proposedName, QStringLiteral("321.jpg"));
    QCOMPARE(f->dialogs.saveRequests[0].filter,
             QStringLiteral("Все файлы (%1)").arg(ThisSystem::everyFilePattern()));
    const ScriptedDialogs::Message& question = f->dialogs.messages[0];
    QCOMPARE(question.caption, Application::title());
    QCOMPARE(question.text, QStringLiteral("Файл успешно сохранён под именем \"%1\". Открыть?")
                                .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(question.icon, DialogBackend::Icon::Question);
    QCOMPARE(question.buttons, DialogBackend::Buttons::OkCancel);
    QCOMPARE(f->platform.opened, openAnswer ? QStringList{path} : QStringList());
    // The saved file is opened without an owner window, as the read-me is not.
    QCOMPARE(f->platform.owners, openAnswer ? QList<QWindow*>{nullptr} : QList<QWindow*>());
    QVERIFY(f->atRestAtEveryDialog());
    // Nothing but the file and its line: no temporary file is left behind.
    QCOMPARE(entries(), (QStringList{"321.jpg", "Descript.ion"}));
    // A line of the list is the quoted file name, two blanks, the URL and CR LF.
    QCOMPARE(fileContents(inFolder(QStringLiteral("Descript.ion"))),
             "\"321.jpg\"  " + url.toUtf8() + "\r\n");
}

// Linux's extended attribute with the address; Windows' Internet zone in the file's stream.
void tst_download::marksTheFileWithItsOrigin() {
#ifdef Q_OS_WIN
    DWORD volumeFlags = 0;
    // The first three characters are the drive's root: C:/ for C:/Temp/x. GetVolumeInformationW
    // wants the root with its trailing backslash, which the conversion supplies.
    const std::wstring root = QDir::toNativeSeparators(folder->path().left(3)).toStdWString();
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &volumeFlags, nullptr,
                               0) ||
        !(volumeFlags & FILE_NAMED_STREAMS))
        QSKIP("the volume of the temporary folder has no named streams");
#else
    // Whether user attributes work depends on the file system, so one is tried on a file of its
    // own first. That file stays in the folder, which is why this test does not compare entries().
    const QString probe = inFolder(QStringLiteral("probe"));
    QVERIFY(writeFileContents(probe, "probe"));
    if (setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) != 0)
        QSKIP("the file system of the temporary folder has no extended attributes");
#endif
    server->route("/a.jpg", Reply::ok("picture"));
    const QString path = inFolder(QStringLiteral("a.jpg"));
    f->downloadDirect(server->url("/a.jpg"), path);
    QCOMPARE(fileContents(path), QByteArray("picture"));
#ifdef Q_OS_WIN
    // A named stream is opened like a file, with its name after the path and a colon.
    QCOMPARE(fileContents(path + QStringLiteral(":Zone.Identifier")),
             QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n"));
#else
    QCOMPARE(originMark(path), server->url("/a.jpg").toUtf8());
#endif
}

void tst_download::captionShowsTheProgress_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("fails");
    Reply announced = Reply::ok(testBody(PictureSize));
    announced.blockSize = 100 * 1024;
    // The pauses spread the body over time, so that the caption has a chance to change between
    // blocks; the test needs at least two progress captions.
    announced.blockPauseMs = 20;
    Reply unannounced = announced;
    unannounced.framing = TestHttpServer::Framing::Chunked;
    // Past the 32-bit counts: the server announces far more than it sends.
    Reply huge = announced;
    // Only 787,432 of the 10^15 announced bytes ever come, so this download cannot complete and
    // its row expects a failure. The number itself is far above 2^32 = 4,294,967,296 and must
    // still appear whole in the caption.
    huge.contentLength = 1000000000000000;
    QTest::newRow("Content-Length") << announced << tsFormatLong(PictureSize) << false;
    // A chunked reply carries no length, so the total is shown as question marks throughout.
    QTest::newRow("chunked") << unannounced << QStringLiteral("???") << false;
    QTest::newRow("10^15 announced") << huge << tsFormatLong(1000000000000000) << true;
}

void tst_download::captionShowsTheProgress() {
    QFETCH(Reply, reply);
    QFETCH(QString, total);
    QFETCH(bool, fails);
    server->route("/a.jpg", reply);
    f->downloadDirect(server->url("/a.jpg"), inFolder(QStringLiteral("a.jpg")));

    const QStringList progress = f->progressCaptions();
    QVERIFY(progress.size() >= 2);
    // The first group is the count so far, digits grouped by no-break spaces; the second is the
    // total, which may also be the question marks.
    const QRegularExpression format(
        QStringLiteral("^Vexmor link parser \\[([0-9\u00A0]+) / (.+)\\]$"));
    for (const QString& caption : progress) {
        const QRegularExpressionMatch match = format.match(caption);
        QVERIFY2(match.hasMatch(), qPrintable(caption));
        QCOMPARE(match.captured(2), total);
    }
    // Only a completed transfer has to end on the full count. After a failure the last progress
    // caption may hold any count, but the resting caption must still return.
    if (!fails)
        QCOMPARE(format.match(progress.constLast()).captured(1), tsFormatLong(PictureSize));
    QCOMPARE(f->captions.constLast(), Resting);
    QCOMPARE(f->dialogs.order.constLast(),
             fails ? QStringLiteral("report") : QStringLiteral("message"));
}

void tst_download::cancelledSaveAsSendsNothing() {
    server->route("/a.jpg", Reply::ok("picture"));
    // The empty path plays the cancelled Save As dialog: it is shown, and nothing is requested or
    // written after it.
    f->downloadDirect(server->url("/a.jpg"), QString());
    QCOMPARE(f->dialogs.order, QStringList{"save"});
    QCOMPARE(server->requestCount(), 0);
    QVERIFY(f->captions.isEmpty());
    QVERIFY(f->looksAtRest());
    QVERIFY(entries().isEmpty());
}

// The text is not trimmed before this test for emptiness: a single blank still brings up Save As,
// though no request follows.
void tst_download::onlyTheEmptyUrlShowsNoDialog_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one blank") << QStringLiteral(" ") << QStringList{"save"};
}

void tst_download::onlyTheEmptyUrlShowsNoDialog() {
    QFETCH(QString, url);
    QFETCH(QStringList, order);
    f->window.txtSourceURL->setText(url);
    f->window.cmdDownloadSource->click();
    QCOMPARE(f->dialogs.order, order);
    QCOMPARE(server->requestCount(), 0);
    QVERIFY(f->looksAtRest());
}

void tst_download::replacesALongerFile() {
    server->route("/a.jpg", Reply::ok("short"));
    const QString path = inFolder(QStringLiteral("a.jpg"));
    // The old file has 100,000 bytes and the new one five, so any remainder of the old content
    // would show in the comparison.
    QVERIFY(writeFileContents(path, QByteArray(100000, 'x')));
    f->downloadDirect(server->url("/a.jpg"), path);
    QCOMPARE(fileContents(path), QByteArray("short"));
}

void tst_download::descriptionList_data() {
    QTest::addColumn<QString>("existing"); // the list already in the folder; empty: none
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("listName"); // the list after the download
    QTest::newRow("new") << QString() << false << false << "Descript.ion";
    QTest::newRow("existing") << "Descript.ion" << false << false << "Descript.ion";
    QTest::newRow("read-only") << "Descript.ion" << false << true << "Descript.ion";
    // The list is found whatever its letter case, also where the file system tells the cases
    // apart: it is extended under its own name and no second list appears.
    QTest::newRow("other letter case") << "DESCRIPT.ION" << false << false << "DESCRIPT.ION";
    // A folder in the list's place means that no list can be written; the empty listName tells the
    // test so.
    QTest::newRow("folder of that name") << "Descript.ion" << true << false << QString();
}

void tst_download::descriptionList() {
    QFETCH(QString, existing);
    QFETCH(bool, isFolder);
    QFETCH(bool, readOnly);
    QFETCH(QString, listName);
    // The second line is not in the form that the download writes, yet must survive unchanged. The
    // text ends in CR LF, so the new line can follow directly.
    const QByteArray earlier =
        "\"old.jpg\"  http://example.org/old.jpg\r\nother.txt kept as is\r\n";
    if (isFolder)
        QVERIFY(QDir(folder->path()).mkdir(existing));
    else if (!existing.isEmpty())
        QVERIFY(writeFileContents(inFolder(existing), earlier));
    if (readOnly)
        QVERIFY(QFile::setPermissions(inFolder(existing), QFile::ReadOwner | QFile::ReadGroup));
    server->route("/a.jpg", Reply::ok("picture"));
    const QString url = server->url("/a.jpg");
    f->downloadDirect(url, inFolder(QStringLiteral("a.jpg")));

    // The question comes whatever became of the list.
    QCOMPARE(f->dialogs.order, (QStringList{"save", "message"}));
    QCOMPARE(fileContents(inFolder(QStringLiteral("a.jpg"))), QByteArray("picture"));
    QStringList expectedEntries{"a.jpg"};
    // What was there before keeps its name, be it a list or a folder; listName counts only where
    // the folder started out empty.
    if (!existing.isEmpty() || !listName.isEmpty())
        expectedEntries.append(existing.isEmpty() ? listName : existing);
    // The sort is by character code, so Descript.ion comes before a.jpg, and the folder's entries
    // are expected in that order.
    expectedEntries.sort();
    QCOMPARE(entries(), expectedEntries);
    if (listName.isEmpty()) {
        QVERIFY(QFileInfo(inFolder(existing)).isDir());
        return;
    }
    const QByteArray line = "\"a.jpg\"  " + url.toUtf8() + "\r\n";
    QCOMPARE(fileContents(inFolder(listName)), existing.isEmpty() ? line : earlier + line);
    // The read-only row leaves the owner no write permission beforehand, so there the permission
    // must have been added by the download.
    QVERIFY(QFileInfo(inFolder(listName)).permissions() & QFile::WriteOwner);
}

// The request and the list use different forms of the URL. The server is asked for
// /my%20picture.jpg, without the outer blanks, while the list's line keeps the two blanks on
// either side and the one inside as typed.
void tst_download::blanksOfTheUrlStayInTheLine() {
    server->route("/my%20picture.jpg", Reply::ok("picture"));
    const QString url = QStringLiteral("  %1  ").arg(server->url("/my picture.jpg"));
    const QString path = inFolder(QStringLiteral("my picture.jpg"));
    f->downloadDirect(url, path);
    QCOMPARE(fileContents(path), QByteArray("picture"));
    QCOMPARE(fileContents(inFolder(QStringLiteral("Descript.ion"))),
             "\"my picture.jpg\"  " + url.toUtf8() + "\r\n");
}

// The window is made of widgets, so the full application object is needed here.
QTEST_MAIN(tst_download)
#include "tst_download.moc"
