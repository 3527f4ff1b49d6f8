// Libraries planted in the folder that the program is started from and in a folder on its PATH,
// under the name of every library that the program loads and that name with ".dll" once more (Qt
// tries "libcurl.dll.dll" for "libcurl.dll"), are never loaded. The program is the child, which
// starts as the program does, from a folder that holds what it imports, as the installed one.
#include "support/FileContents.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QStringList modules; // the path of every module loaded
};

// The child started in `current` with `pathFolder` first on its PATH.
Run runChild(const QString& current, const QString& pathFolder, const QString& marks,
             const QStringList& arguments) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QDir::toNativeSeparators(pathFolder) + u';' +
                                                   environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("VEXMOR_PLANTED_MARKS"), QDir::toNativeSeparators(marks));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    // Qt's plugins stay where they are; Qt would look for them beside its copied DLLs.
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"),
                       QDir::toNativeSeparators(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(current);
    child.start(QStringLiteral(CHILD_PROGRAM), arguments);
    Run run;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = child.exitCode();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            run.modules << QDir::fromNativeSeparators(QString::fromUtf8(line.trimmed()));
    }
    return run;
}

bool plant(const QString& folder, const QString& name) {
    QFile::remove(folder + u'/' + name);
    return QFile::copy(QStringLiteral(PLANTED_LIBRARY), folder + u'/' + name);
}

} // namespace

class tst_windows_library_search : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void plantedLibrariesAreNotLoaded();
    void aPlantedLibraryRunsWhereItIsSearchedFor_data();
    void aPlantedLibraryRunsWhereItIsSearchedFor();

private:
    QTemporaryDir m_work;
    QString m_current, m_onPath, m_marks;
    QStringList m_loadedNames; // the names of the libraries that the program loads

    QStringList marks() const { return folderEntries(m_marks); }
};

void tst_windows_library_search::initTestCase() {
    QVERIFY(m_work.isValid());
    QDir work(m_work.path());
    for (const char* folder : {"clean", "current", "onPath", "marks"})
        QVERIFY(work.mkdir(QString::fromLatin1(folder)));
    m_current = m_work.filePath(QStringLiteral("current"));
    m_onPath = m_work.filePath(QStringLiteral("onPath"));
    m_marks = m_work.filePath(QStringLiteral("marks"));
    // Where nothing is planted: the libraries that the program loads.
    const QString clean = m_work.filePath(QStringLiteral("clean"));
    const Run run = runChild(clean, clean, m_marks, {});
    QCOMPARE(run.exitCode, 0);
    for (const QString& module : run.modules) {
        if (!module.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
            m_loadedNames << QFileInfo(module).fileName();
    }
    QVERIFY2(m_loadedNames.contains(QStringLiteral("libcurl.dll"), Qt::CaseInsensitive),
             qPrintable(m_loadedNames.join(u' ')));
    for (const QString& folder : {m_current, m_onPath}) {
        for (const QString& name : m_loadedNames) {
            QVERIFY(plant(folder, name));
            QVERIFY(plant(folder, name + QStringLiteral(".dll")));
        }
    }
    QVERIFY(marks().isEmpty());
}

void tst_windows_library_search::plantedLibrariesAreNotLoaded() {
    const Run run = runChild(m_current, m_onPath, m_marks, {});
    QCOMPARE(marks(), QStringList());
    QCOMPARE(run.exitCode, 0);
    for (const QString& module : run.modules) {
        QVERIFY2(!module.startsWith(m_current, Qt::CaseInsensitive) &&
                     !module.startsWith(m_onPath, Qt::CaseInsensitive),
                 qPrintable(module));
    }
    // libcurl is the one beside the program.
    const QString curl =
        QFileInfo(QStringLiteral(CHILD_PROGRAM)).absolutePath() + QStringLiteral("/libcurl.dll");
    QVERIFY2(run.modules.contains(curl, Qt::CaseInsensitive), qPrintable(run.modules.join(u' ')));
}

void tst_windows_library_search::aPlantedLibraryRunsWhereItIsSearchedFor_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("marks");
    // A name that only the planted library has, loaded by its name: the system's own search
    // order takes it from the current folder, which shows that a planted library leaves its mark.
    QTest::newRow("unrestricted") << QStringList{"--unrestricted", "--load", "vexmor-planted.dll"}
                                  << QStringList{"current-vexmor-planted.dll"};
    QTest::newRow("restricted") << QStringList{"--load", "vexmor-planted.dll"} << QStringList();
}

void tst_windows_library_search::aPlantedLibraryRunsWhereItIsSearchedFor() {
    QFETCH(QStringList, arguments);
    for (const QString& mark : marks())
        QVERIFY(QFile::remove(m_marks + u'/' + mark));
    QVERIFY(plant(m_current, QStringLiteral("vexmor-planted.dll")));
    const auto removed =
        qScopeGuard([this] { QFile::remove(m_current + QStringLiteral("/vexmor-planted.dll")); });
    const Run run = runChild(m_current, m_onPath, m_marks, arguments);
    QCOMPARE(run.exitCode, 0);
    QTEST(marks(), "marks");
}

QTEST_GUILESS_MAIN(tst_windows_library_search)
#include "tst_windows_library_search.moc"
