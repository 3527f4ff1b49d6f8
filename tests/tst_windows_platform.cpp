// The Windows platform's file services on a real Windows file system: the Internet-zone mark,
// the description list's attributes, its line's code page and the files it refuses. Under Wine
// some of them cannot show what Windows does; each test says where.
#include "DescriptionList.h"
#include "platform/Platform.h"
#include "platform/windows/ZoneIdentifier.h"
#include "support/FileContents.h"
#include "support/WindowsFileAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>

namespace {

const QString Url = QStringLiteral("http://img.vexmor.com/anime/img/321.jpg");

// Why a test of the line's bytes, which are those of code page 1251, cannot run here; empty
// where it can: a Russian Windows, or Wine started under a Russian locale.
QString withoutCodePage1251() {
    return GetACP() == 1251 ? QString()
                            : QStringLiteral("The ANSI code page is %1, not 1251").arg(GetACP());
}

} // namespace

class tst_windows_platform : public QObject {
    Q_OBJECT
private slots:
    void zoneIdentifier_data();
    void zoneIdentifier();
    void markOnlyWhereTheVolumeHasStreams();
    void descriptionListHiddenOnly_data();
    void descriptionListHiddenOnly();
    void descriptionListLineInTheAnsiCodePage_data();
    void descriptionListLineInTheAnsiCodePage();
    void descriptionListNamesTheSavedFile_data();
    void descriptionListNamesTheSavedFile();
    void createdFilePathAsWindowsNamesTheFile_data();
    void createdFilePathAsWindowsNamesTheFile();
    void plantedListsLeftAlone_data();
    void plantedListsLeftAlone();
    void sameFileByItsIdentity_data();
    void sameFileByItsIdentity();
    void devicesAreNotOpened_data();
    void devicesAreNotOpened();
    void openDocument_data();
    void openDocument();
};

void tst_windows_platform::zoneIdentifier_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new") << QByteArray() << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n");
    QTest::newRow("another zone") << QByteArray("[ZoneTransfer]\r\nZoneId=0\r\n")
                                  << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n");
    // The key's value is replaced where it stands; the other keys and sections stay.
    QTest::newRow("among other keys and sections")
        << QByteArray("[Other]\r\nA=1\r\n[ZoneTransfer]\r\nLastWriterPackageFamilyName=x\r\n"
                      "ZoneId=0\r\nReferrerUrl=http://e.example/\r\n")
        << QByteArray("[Other]\r\nA=1\r\n[ZoneTransfer]\r\nLastWriterPackageFamilyName=x\r\n"
                      "ZoneId=3\r\nReferrerUrl=http://e.example/\r\n");
    QTest::newRow("section without the key")
        << QByteArray("[ZoneTransfer]\r\nHostUrl=http://h.example/a.jpg\r\n")
        << QByteArray("[ZoneTransfer]\r\nHostUrl=http://h.example/a.jpg\r\nZoneId=3\r\n");
}

// Wine keeps no named streams: "a.jpg:Zone.Identifier" is a file of that name beside a.jpg
// there, which holds what the stream would hold. The bytes are the same either way.
void tst_windows_platform::zoneIdentifier() {
    QFETCH(QByteArray, before);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString saved = QDir::toNativeSeparators(folder.filePath(QStringLiteral("a.jpg")));
    QVERIFY(writeFileContents(saved, "picture"));
    const QString stream = ZoneIdentifier::stream(saved);
    if (!before.isEmpty())
        QVERIFY(writeFileContents(stream, before));

    QVERIFY(ZoneIdentifier::writeInternetZone(stream));
    QTEST(fileContents(stream), "after");
    QCOMPARE(fileContents(saved), QByteArray("picture"));
}

void tst_windows_platform::markOnlyWhereTheVolumeHasStreams() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString saved = QDir::toNativeSeparators(folder.filePath(QStringLiteral("a.jpg")));
    QVERIFY(writeFileContents(saved, "picture"));
    Platform::instance().markDownloadOrigin(saved, Url);
    QCOMPARE(fileContents(saved), QByteArray("picture"));
    if (ZoneIdentifier::volumeHasNamedStreams(saved)) {
        QCOMPARE(fileContents(ZoneIdentifier::stream(saved)),
                 QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n"));
        QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("a.jpg")});
    } else {
        // Wine's drives, and FAT volumes: no stream, and no file that stands in for one.
        QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("a.jpg")});
        QSKIP("This volume has no named streams (as under Wine): only the skip is shown");
    }
}

void tst_windows_platform::descriptionListHiddenOnly_data() {
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("attributes");
    QTest::newRow("none yet") << "" << QByteArray() << 0;
    QTest::newRow("read-only and hidden")
        << "Descript.ion" << QByteArray("\"b.jpg\"  http://h.example/b.jpg\r\n")
        << int(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    QTest::newRow("system and archive") << "Descript.ion" << QByteArray("\"b.jpg\"  b\r\n")
                                        << int(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    // Windows names are case-insensitive: this is the folder's list.
    QTest::newRow("in capitals, read-only")
        << "DESCRIPT.ION" << QByteArray("\"b.jpg\"  b\r\n") << int(FILE_ATTRIBUTE_READONLY);
}

void tst_windows_platform::descriptionListHiddenOnly() {
    QFETCH(QString, listName);
    QFETCH(QByteArray, before);
    QFETCH(int, attributes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!listName.isEmpty()) {
        QVERIFY(writeFileContents(folder.filePath(listName), before));
        QVERIFY(setFileAttributes(folder.filePath(listName), DWORD(attributes)));
    }
    const QString saved = folder.filePath(QStringLiteral("321.jpg"));
    QVERIFY(writeFileContents(saved, "picture"));

    DescriptionList::add(saved, Url);
    const QString list =
        folder.filePath(listName.isEmpty() ? QStringLiteral("Descript.ion") : listName);
    QCOMPARE(fileContents(list), before + "\"321.jpg\"  " + Url.toLatin1() + "\r\n");
    QCOMPARE(fileAttributes(list), DWORD(FILE_ATTRIBUTE_HIDDEN));
    QCOMPARE(folderEntries(folder.path()).size(), 2);
}

void tst_windows_platform::descriptionListLineInTheAnsiCodePage_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("inCodePage1251"); // empty: no line
    QTest::newRow("Latin") << "321.jpg" << Url << "\"321.jpg\"  " + Url.toLatin1() + "\r\n";
    QTest::newRow("Cyrillic") << "моя картинка.jpg" << Url
                              << "\"\xEC\xEE\xFF \xEA\xE0\xF0\xF2\xE8\xED\xEA\xE0.jpg\"  " +
                                     Url.toLatin1() + "\r\n";
    QTest::newRow("Ё, № and € of the page") << "Ёж №1 за 5€.jpg" << Url
                                            << "\"\xA8\xE6 \xB9"
                                               "1 \xE7\xE0 5\x88.jpg\"  " +
                                                   Url.toLatin1() + "\r\n";
    // Characters that the page lacks are never replaced ("??.jpg") nor approximated ("cafe.jpg",
    // which may be another file's name).
    QTest::newRow("Chinese") << "图片.jpg" << Url << QByteArray();
    QTest::newRow("emoji") << "😀.jpg" << Url << QByteArray();
    QTest::newRow("Latin with an accent") << "café.jpg" << Url << QByteArray();
    QTest::newRow("lone surrogate")
        << QStringLiteral("a") + QChar(0xD800) + ".jpg" << Url << QByteArray();
    QTest::newRow("URL outside the page")
        << "321.jpg" << QStringLiteral("http://h.example/café.jpg") << QByteArray();
}

// The line is in the code page of the "A" functions, whichever the system has; the bytes here are
// those of code page 1251.
void tst_windows_platform::descriptionListLineInTheAnsiCodePage() {
    QFETCH(QString, fileName);
    QFETCH(QString, url);
    if (const QString why = withoutCodePage1251(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTEST(DescriptionList::line(fileName, url), "inCodePage1251");
}

void tst_windows_platform::descriptionListNamesTheSavedFile_data() {
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QByteArray>("listedName"); // empty: the file's short name
    // 134 UTF-16 units, which NTFS takes; 264 bytes of UTF-8.
    QTest::newRow("130 Cyrillic letters")
        << QStringLiteral("к").repeated(130) + ".jpg" << QByteArray(130, '\xEA') + ".jpg";
    QTest::newRow("Chinese") << "图片.jpg" << QByteArray();
    QTest::newRow("emoji") << "😀.jpg" << QByteArray();
    QTest::newRow("Latin with an accent") << "café.jpg" << QByteArray();
}

// A saved file whose name the code page cannot hold is listed by its short name, which names
// that very file; no line is ever without a name.
void tst_windows_platform::descriptionListNamesTheSavedFile() {
    QFETCH(QString, savedName);
    QFETCH(QByteArray, listedName);
    if (const QString why = withoutCodePage1251(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A file that an approximated name would name.
    QVERIFY(writeFileContents(folder.filePath(QStringLiteral("cafe.jpg")), "another picture"));
    const QString saved = folder.filePath(savedName);
    // Wine keeps names on a Linux file system, which takes 255 bytes of UTF-8: the line is
    // still made for the name as Windows would have it.
    QVERIFY(writeFileContents(saved, "the picture") ||
            (underWine() && savedName.toUtf8().size() > 255));

    DescriptionList::add(saved, Url);
    const QByteArray list = fileContents(folder.filePath(QStringLiteral("Descript.ion")));
    const QByteArray ending = "\"  " + Url.toLatin1() + "\r\n";
    QVERIFY2(list.startsWith('"') && list.endsWith(ending) && list.count('\n') == 1,
             list.constData());
    const QByteArray name = list.mid(1, list.size() - 1 - ending.size());
    if (!listedName.isEmpty()) {
        QCOMPARE(name, listedName);
        return;
    }
    // The short name is the volume's; what matters is that it leads to the saved file.
    QVERIFY2(!name.isEmpty() && !name.contains('?'), name.constData());
    QCOMPARE(fileContents(folder.filePath(QString::fromLatin1(name))), QByteArray("the picture"));
}

void tst_windows_platform::createdFilePathAsWindowsNamesTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created");
    // Wine keeps a single trailing blank of a name it creates, which Windows drops.
    QTest::addColumn<bool>("createdSoUnderWine");
    QTest::newRow("plain") << "a.jpg"
                           << "a.jpg" << true;
    QTest::newRow("trailing dot") << "a.jpg."
                                  << "a.jpg" << true;
    QTest::newRow("trailing blank") << "b.jpg "
                                    << "b.jpg" << false;
    QTest::newRow("dots and blanks") << "c.jpg . .."
                                     << "c.jpg" << true;
    QTest::newRow("blank inside") << "my picture.jpg"
                                  << "my picture.jpg" << true;
}

// The path names the file that Windows creates when asked for the chosen one.
void tst_windows_platform::createdFilePathAsWindowsNamesTheFile() {
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(bool, createdSoUnderWine);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString chosen = folder.filePath(name);
    QCOMPARE(ThisSystem::createdFilePath(chosen), folder.filePath(created));
    if (underWine() && !createdSoUnderWine)
        QSKIP("Wine creates this name otherwise than Windows does");
    QVERIFY(writeFileContents(chosen, "picture"));
    QCOMPARE(folderEntries(folder.path()), QStringList{created});
}

void tst_windows_platform::plantedListsLeftAlone_data() {
    QTest::addColumn<QString>("plant");
    QTest::newRow("symbolic link to a file") << "symlink";
    QTest::newRow("second hard link of a file") << "hardlink";
    QTest::newRow("folder") << "folder";
}

// Nothing that the list's name leads to elsewhere gets a line, a changed attribute or a
// changed permission.
void tst_windows_platform::plantedListsLeftAlone() {
    QFETCH(QString, plant);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString other = QDir::toNativeSeparators(folder.filePath(QStringLiteral("other.txt")));
    QVERIFY(writeFileContents(other, "the user's own file\r\n"));
    QVERIFY(setFileAttributes(other, FILE_ATTRIBUTE_READONLY));
    const QString list = QDir::toNativeSeparators(folder.filePath(QStringLiteral("Descript.ion")));
    const std::wstring listName = list.toStdWString();
    const std::wstring otherName = other.toStdWString();
    if (plant == QStringLiteral("symlink")) {
        if (!CreateSymbolicLinkW(listName.c_str(), otherName.c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
            QSKIP("This account may not make symbolic links");
        // Wine's CreateSymbolicLinkW says it succeeded and makes nothing.
        if (fileAttributes(list) == INVALID_FILE_ATTRIBUTES)
            QSKIP("The system made no symbolic link (as under Wine)");
    } else if (plant == QStringLiteral("hardlink")) {
        QVERIFY(CreateHardLinkW(listName.c_str(), otherName.c_str(), nullptr));
    } else {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Descript.ion")));
    }
    const DWORD listAttributes = fileAttributes(list);
    const QString saved = folder.filePath(QStringLiteral("321.jpg"));
    QVERIFY(writeFileContents(saved, "picture"));

    DescriptionList::add(saved, Url);
    QCOMPARE(fileContents(other), QByteArray("the user's own file\r\n"));
    QCOMPARE(fileAttributes(other), DWORD(FILE_ATTRIBUTE_READONLY));
    QCOMPARE(fileAttributes(list), listAttributes);
}

void tst_windows_platform::sameFileByItsIdentity_data() {
    QTest::addColumn<QString>("other"); // how the other path is made of "a.jpg"
    QTest::addColumn<bool>("same");
    QTest::newRow("other letter case") << "case" << true;
    QTest::newRow("second hard link") << "hardlink" << true;
    QTest::newRow("another file with the same bytes") << "copy" << false;
    QTest::newRow("missing") << "missing" << false;
}

// Told by the file on its volume, whatever the path's text.
void tst_windows_platform::sameFileByItsIdentity() {
    QFETCH(QString, other);
    QFETCH(bool, same);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("a.jpg"));
    QVERIFY(writeFileContents(file, "picture"));
    QString otherPath = folder.filePath(QStringLiteral("b.jpg"));
    if (other == QStringLiteral("case"))
        otherPath = folder.filePath(QStringLiteral("A.JPG"));
    else if (other == QStringLiteral("hardlink"))
        QVERIFY(CreateHardLinkW(QDir::toNativeSeparators(otherPath).toStdWString().c_str(),
                                QDir::toNativeSeparators(file).toStdWString().c_str(), nullptr));
    else if (other == QStringLiteral("copy"))
        QVERIFY(QFile::copy(file, otherPath));
    QCOMPARE(ThisSystem::isSameFile(file, otherPath), same);
    QCOMPARE(ThisSystem::isSameFile(otherPath, file), same);
}

void tst_windows_platform::devicesAreNotOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("device");
    QTest::newRow("NUL") << "NUL" << true;
    QTest::newRow("con with an extension") << "con.txt" << true;
    QTest::newRow("COM1") << "COM1" << true;
    QTest::newRow("LPT9 with blanks") << "lpt9 .ion" << true;
    QTest::newRow("AUX") << "Aux" << true;
    QTest::newRow("CONOUT$") << "CONOUT$" << true;
    QTest::newRow("longer name") << "CONSOLE.ion" << false;
    QTest::newRow("COM10") << "COM10" << false;
}

// A reserved name is the device in every folder: it is not opened, and a name that only
// begins like one is an ordinary file.
void tst_windows_platform::devicesAreNotOpened() {
    QFETCH(QString, name);
    QFETCH(bool, device);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file;
    QCOMPARE(Platform::instance().openOwnRegularFile(file, folder.filePath(name),
                                                     QIODevice::ReadWrite | QIODevice::Append),
             !device);
    QCOMPARE(file.isOpen(), !device);
    file.close();
    QCOMPARE(folderEntries(folder.path()).size(), device ? 0 : 1);
}

void tst_windows_platform::openDocument_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("opened");
    QTest::newRow("opens with the program of its type") << true << true << true;
    QTest::newRow("missing") << false << true << false;
    QTest::newRow("no program for its type") << true << false << false;
}

// The shell's result above 32 is success, 32 or less failure. The program of the type is a
// stand-in that writes down what it was given and ends; it is only registered in Wine's prefix
// of the tests, never on a person's system.
void tst_windows_platform::openDocument() {
    QFETCH(bool, present);
    QFETCH(bool, registered);
    QFETCH(bool, opened);
    if (!underWine())
        QSKIP("Registers a file type: only in the Wine prefix of the tests");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString document =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("моя картинка.vexmortest")));
    if (present)
        QVERIFY(writeFileContents(document, "picture"));
    const QString told = QDir::toNativeSeparators(folder.filePath(QStringLiteral("told.txt")));

    // Wine's shell reads the classes of the machine only, not those of the user.
    QSettings classes(QStringLiteral("HKEY_CLASSES_ROOT"), QSettings::NativeFormat);
    const auto unregister = qScopeGuard([&] {
        classes.remove(QStringLiteral(".vexmortest"));
        classes.remove(QStringLiteral("VexmorTest.Document"));
        classes.sync();
    });
    if (registered) {
        classes.setValue(QStringLiteral(".vexmortest/Default"),
                         QStringLiteral("VexmorTest.Document"));
        classes.setValue(QStringLiteral("VexmorTest.Document/shell/open/command/Default"),
                         QStringLiteral("cmd.exe /c echo \"%1\"> \"") + told + u'"');
        classes.sync();
    }
    QCOMPARE(Platform::instance().openDocument(document, nullptr), opened);
    if (opened) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(told), 30000);
        QTRY_VERIFY(fileContents(told).contains("vexmortest"));
    }
}

QTEST_GUILESS_MAIN(tst_windows_platform)
#include "tst_windows_platform.moc"
