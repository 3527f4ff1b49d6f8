// The file a download writes on Windows: beside the target, moved over it only when complete, so
// that a failure keeps the old file; devices, reserved names and a file that another program
// holds refused before anything is made.
#include "platform/TargetFile.h"
#include "platform/windows/WindowsPath.h"
#include "SaveFailureReason.h"
#include "support/FileContents.h"
#include "support/WindowsFileAttributes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>

namespace {

// Writes the body and commits it; the first failure's kind and text, or none.
Result<void, SaveFailure> save(TargetFile& file, const QByteArray& body) {
    if (Result<void, SaveFailure> opened = file.open().get(); !opened)
        return opened;
    file.device().write(body);
    if (Result<void, SaveFailure> written = file.written(); !written)
        return written;
    if (Result<void, SaveFailure> synced = file.sync().get(); !synced)
        return synced;
    if (Result<QString, SaveFailure> committed = file.commit().get(); !committed)
        return failure(committed.why());
    return {};
}

} // namespace

class tst_windows_target_file : public QObject {
    Q_OBJECT
private slots:
    void pathsPastMaxPathAreVerbatim_data();
    void pathsPastMaxPathAreVerbatim();
    void replacesAnExistingFile_data();
    void replacesAnExistingFile();
    void fileInUseIsToldBeforeTheDownload();
    void failedMoveKeepsTheOldFile();
    void killedWhileWritingLeavesNothing_data();
    void killedWhileWritingLeavesNothing();
    void devicesRefusedBeforeAnythingIsMade_data();
    void devicesRefusedBeforeAnythingIsMade();
};

// Windows itself refuses a plain path of MAX_PATH characters or more, Wine does not: what the
// calls get is checked here, and the whole save near the limit below.
void tst_windows_target_file::pathsPastMaxPathAreVerbatim_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("native");
    const QString folder = QStringLiteral("C:\\") + QString(247, u'd');
    const QString share = QStringLiteral("\\\\server\\share\\") + QString(240, u'd');
    const QString hidden = QStringLiteral("\\.vexmor-0123abcd.part");
    const QString verbatim = QStringLiteral("\\\\?\\");
    QTest::newRow("short") << "C:/pictures/a.jpg"
                           << "C:\\pictures\\a.jpg";
    // What the system does to a plain path is left to it: the trailing dot goes.
    QTest::newRow("short, trailing dot") << "C:\\a.jpg."
                                         << "C:\\a.jpg.";
    QTest::newRow("259 characters")
        << folder + QStringLiteral("\\1234.jpg") << folder + QStringLiteral("\\1234.jpg");
    QTest::newRow("260 characters") << folder + QStringLiteral("\\12345.jpg")
                                    << verbatim + folder + QStringLiteral("\\12345.jpg");
    QTest::newRow("past MAX_PATH, with ..")
        << QDir::fromNativeSeparators(folder) + QStringLiteral("/x/..") + hidden
        << verbatim + folder + hidden;
    QTest::newRow("past MAX_PATH, on a share")
        << share + hidden << verbatim + QStringLiteral("UNC") + share.mid(1) + hidden;
    QTest::newRow("verbatim already") << verbatim + folder + hidden << verbatim + folder + hidden;
}

void tst_windows_target_file::pathsPastMaxPathAreVerbatim() {
    QFETCH(QString, path);
    QFETCH(QString, native);
    QCOMPARE(QString::fromStdWString(WindowsPath::wide(path)), native);
}

void tst_windows_target_file::replacesAnExistingFile_data() {
    QTest::addColumn<int>("folderLength"); // of the target's folder; 0: a short one
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("attributesAfter");
    QTest::newRow("no file yet") << 0 << QByteArray() << 0 << int(FILE_ATTRIBUTE_ARCHIVE);
    QTest::newRow("longer file") << 0 << QByteArray("an older and much longer picture")
                                 << int(FILE_ATTRIBUTE_NORMAL) << int(FILE_ATTRIBUTE_ARCHIVE);
    // The new file is what the old one was to the user, hidden or not; it is a changed file.
    QTest::newRow("hidden file") << 0 << QByteArray("old") << int(FILE_ATTRIBUTE_HIDDEN)
                                 << int(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // The target fits in MAX_PATH, the file written beside it does not.
    QTest::newRow("folder of 250 characters, no file yet")
        << 250 << QByteArray() << 0 << int(FILE_ATTRIBUTE_ARCHIVE);
    QTest::newRow("folder of 250 characters, a file there")
        << 250 << QByteArray("old") << int(FILE_ATTRIBUTE_NORMAL) << int(FILE_ATTRIBUTE_ARCHIVE);
}

void tst_windows_target_file::replacesAnExistingFile() {
    QFETCH(int, folderLength);
    QFETCH(QByteArray, before);
    QFETCH(int, attributes);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QDir folder(temporary.path());
    if (folderLength > 0) {
        const QString name(folderLength - int(QDir::toNativeSeparators(folder.path()).size()) - 1,
                           u'd');
        QVERIFY(folder.mkdir(name) && folder.cd(name));
        QCOMPARE(QDir::toNativeSeparators(folder.path()).size(), folderLength);
    }
    const QString path = folder.filePath(QStringLiteral("321.jpg"));
    if (attributes) {
        QVERIFY(writeFileContents(path, before));
        QVERIFY(setFileAttributes(path, DWORD(attributes)));
    }
    TargetFile file(path);
    const Result<void, SaveFailure> saved = save(file, "new picture");
    QVERIFY2(saved, qPrintable(saved ? QString() : saved.why().systemText));
    QCOMPARE(fileContents(path), QByteArray("new picture"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("321.jpg")});
    QFETCH(int, attributesAfter);
    QCOMPARE(fileAttributes(path), comparableAttributes(DWORD(attributesAfter)));
}

// Another program holds the old file, letting others read and write it but not delete it, as an
// editor may: that is told before the request, in words of its own.
void tst_windows_target_file::fileInUseIsToldBeforeTheDownload() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("321.jpg"));
    QVERIFY(writeFileContents(path, "the old picture"));
    const HANDLE holder =
        CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);
    TargetFile file(path);
    const Result<void, SaveFailure> opened = file.open().get();
    CloseHandle(holder);
    QVERIFY(!opened);
    QCOMPARE(opened.why().kind, SaveFailure::Kind::InUse);
    const QString reason = SaveFailureReason::of(opened.why(), path);
    QVERIFY2(reason.startsWith(QStringLiteral("Файл открыт в другой программе")),
             qPrintable(reason));
    QCOMPARE(fileContents(path), QByteArray("the old picture"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("321.jpg")});
}

// Another program comes to hold the old file during the download: the move fails as the file
// in use, the old file stays whole and the new one is gone.
void tst_windows_target_file::failedMoveKeepsTheOldFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("321.jpg"));
    QVERIFY(writeFileContents(path, "the old picture"));
    TargetFile file(path);
    QVERIFY(file.open().get());
    QCOMPARE(file.device().write("new"), 3);
    QVERIFY(file.sync().get());

    const HANDLE holder =
        CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);
    const Result<QString, SaveFailure> committed = file.commit().get();
    CloseHandle(holder);
    QVERIFY(!committed);
    QCOMPARE(committed.why().kind, SaveFailure::Kind::InUse);
    QVERIFY(!committed.why().systemText.isEmpty());
    QCOMPARE(fileContents(path), QByteArray("the old picture"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("321.jpg")});
}

void tst_windows_target_file::killedWhileWritingLeavesNothing_data() {
    QTest::addColumn<QString>("step"); // what the program has done when it is ended
    QTest::newRow("writing") << "writing";
    QTest::newRow("synced") << "synced";
}

// Windows runs no code of a program that is ended (the task manager, a shutdown): the file it
// was writing goes with its handle, and the old file stays.
void tst_windows_target_file::killedWhileWritingLeavesNothing() {
    QFETCH(QString, step);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("321.jpg"));
    QVERIFY(writeFileContents(path, "the old picture"));
    QProcess child;
    child.start(QStringLiteral(CHILD_PROGRAM), {path, step});
    QVERIFY(child.waitForReadyRead(30000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), step.toLatin1());
    QCOMPARE(folderEntries(folder.path()).size(), 2);
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(fileContents(path), QByteArray("the old picture"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("321.jpg")});
}

void tst_windows_target_file::devicesRefusedBeforeAnythingIsMade_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("NUL") << "NUL";
    QTest::newRow("CON with an extension") << "con.jpg";
    QTest::newRow("COM1") << "COM1.jpg";
    QTest::newRow("LPT1") << "lpt1";
    QTest::newRow("PRN with a blank") << "PRN .jpg";
}

void tst_windows_target_file::devicesRefusedBeforeAnythingIsMade() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TargetFile file(folder.filePath(name));
    const Result<void, SaveFailure> opened = file.open().get();
    QVERIFY(!opened);
    QCOMPARE(opened.why().kind, SaveFailure::Kind::Device);
    QCOMPARE(folderEntries(folder.path()), QStringList());
}

QTEST_GUILESS_MAIN(tst_windows_target_file)
#include "tst_windows_target_file.moc"
