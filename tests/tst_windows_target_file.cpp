// The file a download writes on Windows: beside the target, moved over it only when complete, so
// that a failure keeps the old file; devices and reserved names refused before anything is made.
#include "platform/TargetFile.h"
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
    void replacesAnExistingFile_data();
    void replacesAnExistingFile();
    void failedMoveKeepsTheOldFile();
    void killedWhileWritingLeavesNothing();
    void devicesRefusedBeforeAnythingIsMade_data();
    void devicesRefusedBeforeAnythingIsMade();
};

void tst_windows_target_file::replacesAnExistingFile_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("attributesAfter");
    QTest::newRow("no file yet") << QByteArray() << 0 << int(FILE_ATTRIBUTE_ARCHIVE);
    QTest::newRow("longer file") << QByteArray("an older and much longer picture")
                                 << int(FILE_ATTRIBUTE_NORMAL) << int(FILE_ATTRIBUTE_ARCHIVE);
    // The new file is what the old one was to the user, hidden or not; it is a changed file.
    QTest::newRow("hidden file") << QByteArray("old") << int(FILE_ATTRIBUTE_HIDDEN)
                                 << int(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
}

void tst_windows_target_file::replacesAnExistingFile() {
    QFETCH(QByteArray, before);
    QFETCH(int, attributes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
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

// Another program holds the old file without letting it be replaced: the move fails with the
// system's reason, the old file stays whole and the new one is gone.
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
    QVERIFY(!committed.why().systemText.isEmpty());
    QCOMPARE(fileContents(path), QByteArray("the old picture"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("321.jpg")});
}

// Windows runs no code of a program that is ended (the task manager, a shutdown): the file it
// was writing goes with its handle, and the old file stays.
void tst_windows_target_file::killedWhileWritingLeavesNothing() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("321.jpg"));
    QVERIFY(writeFileContents(path, "the old picture"));
    QProcess child;
    child.start(QStringLiteral(CHILD_PROGRAM), {path});
    QVERIFY(child.waitForReadyRead(30000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("writing"));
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
