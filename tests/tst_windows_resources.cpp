// What the built program tells Windows about itself: the version that Explorer's Properties and
// installers show, and the manifest that Windows reads before the program runs.
#include <QDir>
#include <QScopeGuard>
#include <QTest>
#include <QXmlStreamReader>
#include <windows.h>

namespace {

// The path goes straight to Win32 calls, so it is put into native separators once here, and both
// tests convert it to a wide string.
const QString Program = QDir::toNativeSeparators(QStringLiteral(VEXMOR_PROGRAM));

// The manifest's elements, each as the path of its local names ("assembly/…") and its text or
// the named attribute (e.g. "…/supportedOS@Id").
QMultiMap<QString, QString> manifestValues(const QByteArray& manifest) {
    // A multimap, because a manifest may repeat an element: several supportedOS entries share one
    // path, and a plain map would keep only the last Id.
    QMultiMap<QString, QString> values;
    QXmlStreamReader reader(manifest);
    // The stack of open elements: a start tag pushes its name and an end tag pops it, so text and
    // attributes are filed under the innermost open element. Names are local, without a namespace
    // prefix, so `<a><x:b c="1">t</x:b></a>` gives "a/b@c" = "1" and "a/b" = "t".
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path.append(reader.name().toString());
            const QString place = path.join(QLatin1Char('/'));
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                values.insert(place + QLatin1Char('@') + attribute.name().toString(),
                              attribute.value().toString());
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            values.insert(path.join(QLatin1Char('/')), reader.text().toString().trimmed());
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    // The loop also ends at a parse error, with the values read so far. These are dropped, so that
    // an empty map tells the caller that the XML is malformed.
    return reader.hasError() ? QMultiMap<QString, QString>() : values;
}

} // namespace

// Both tests read the resources out of the program's file; neither of them starts the program.
class tst_windows_resources : public QObject {
    Q_OBJECT
private slots:
    void versionAsPropertiesShowIt_data();
    void versionAsPropertiesShowIt();
    void manifest_data();
    void manifest();
};

void tst_windows_resources::versionAsPropertiesShowIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("file version") << "FileVersion" << VEXMOR_VERSION_TEXT;
    QTest::newRow("product version") << "ProductVersion" << VEXMOR_RELEASE_VERSION;
    QTest::newRow("company") << "CompanyName"
                             << "Tovrel";
    QTest::newRow("product") << "ProductName"
                             << "Vexmor link parser";
    QTest::newRow("description")
        << "FileDescription"
        << "Vexmor link parser: прямые ссылки на картинки из рассылки Vexmor";
    QTest::newRow("file name") << "OriginalFilename"
                               << "vexmor-link-parser.exe";
}

// The numeric checks and the language check run again for each row; only the last query depends on
// the row's name and value.
void tst_windows_resources::versionAsPropertiesShowIt() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    const std::wstring program = Program.toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    QVERIFY2(size > 0, "the program has no version resource");
    // VerQueryValueW returns pointers into this buffer, not copies, so it must stay alive and
    // unchanged until the last comparison.
    QByteArray info(qsizetype(size), '\0');
    QVERIFY(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    // The numbers, as the release gives them, in both the file's and the product's version.
    void* fixedData = nullptr;
    UINT fixedSize = 0;
    QVERIFY(VerQueryValueW(info.data(), L"\\", &fixedData, &fixedSize));
    QCOMPARE(fixedSize, UINT(sizeof(VS_FIXEDFILEINFO)));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedData);
    // Each DWORD packs two 16-bit numbers: a release "1.2.3" is expected as 0x00010002 in the MS
    // half and 0x00030000 in the LS half, the fourth number being 0. The size is checked before
    // the parts are indexed.
    const QStringList release = QStringLiteral(VEXMOR_RELEASE_VERSION).split(QLatin1Char('.'));
    QCOMPARE(release.size(), 3);
    for (const DWORD version : {fixed->dwFileVersionMS, fixed->dwProductVersionMS}) {
        QCOMPARE(int(HIWORD(version)), release[0].toInt());
        QCOMPARE(int(LOWORD(version)), release[1].toInt());
    }
    for (const DWORD version : {fixed->dwFileVersionLS, fixed->dwProductVersionLS}) {
        QCOMPARE(int(HIWORD(version)), release[2].toInt());
        QCOMPARE(int(LOWORD(version)), 0);
    }
    QVERIFY(fixed->dwFileType == VFT_APP);

    // The texts, in the language that the resource names as its own: Russian, in Unicode.
    void* translation = nullptr;
    UINT translationSize = 0;
    QVERIFY(
        VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translation, &translationSize));
    // Four bytes are exactly one pair of language and code page; a second translation would make
    // it eight.
    QCOMPARE(translationSize, UINT(4));
    const auto* languageAndPage = static_cast<const WORD*>(translation);
    QCOMPARE(languageAndPage[0], WORD(0x0419));
    QCOMPARE(languageAndPage[1], WORD(1200));
    // The table's name is that pair in hexadecimal: 0x0419, then 1200 as 04B0. If the resource's
    // language changes, this text and the two checks above change together.
    const std::wstring query =
        (QStringLiteral("\\StringFileInfo\\041904B0\\") + name).toStdWString();
    void* text = nullptr;
    UINT length = 0;
    QVERIFY2(VerQueryValueW(info.data(), query.c_str(), &text, &length), qPrintable(name));
    QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t*>(text)), value);
}

void tst_windows_resources::manifest_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("value");
    // Places must match the paths that manifestValues builds, and values are compared whole,
    // including letter case and the blank after a comma.
    const QString settings = QStringLiteral("assembly/application/windowsSettings/");
    QTest::newRow("Windows 10 and 11") << "assembly/compatibility/application/supportedOS@Id"
                                       << "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";
    QTest::newRow("per-monitor v2 DPI awareness, as Qt sets it") << settings + "dpiAwareness"
                                                                 << "PerMonitorV2, PerMonitor";
    QTest::newRow("long paths") << settings + "longPathAware"
                                << "true";
    QTest::newRow("common controls 6")
        << "assembly/dependency/dependentAssembly/assemblyIdentity@version"
        << "6.0.0.0";
    QTest::newRow("no elevation")
        << "assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel@level"
        << "asInvoker";
}

// Read as Windows reads it: resource 1 of the type RT_MANIFEST.
void tst_windows_resources::manifest() {
    QFETCH(QString, place);
    QFETCH(QString, value);
    const std::wstring program = Program.toStdWString();
    // Loaded as data, the program's code does not run and its imports are not resolved.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY2(module, "the program does not load as a resource file");
    // A failed QVERIFY returns from the function at once, so the guard frees the module on every
    // way out. The bytes from LockResource are valid only while it is loaded; the QByteArray below
    // takes a copy.
    const auto unload = qScopeGuard([module] { FreeLibrary(module); });
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    QVERIFY2(resource, "the program has no manifest");
    HGLOBAL loaded = LoadResource(module, resource);
    QVERIFY(loaded);
    const QByteArray manifest(static_cast<const char*>(LockResource(loaded)),
                              qsizetype(SizeofResource(module, resource)));
    const QMultiMap<QString, QString> values = manifestValues(manifest);
    QVERIFY2(!values.isEmpty(), "the manifest is not well-formed XML");
    // One match among the values at this place is enough; a failure prints all that were found
    // there.
    QVERIFY2(values.values(place).contains(value),
             qPrintable(place + QStringLiteral(": ") + values.values(place).join(u", ")));
}

QTEST_MAIN(tst_windows_resources)
#include "tst_windows_resources.moc"
