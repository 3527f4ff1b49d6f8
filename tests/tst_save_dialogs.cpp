// The Save As dialog as a person answers it, Qt's own and GTK's (which GNOME, Cinnamon, MATE and
// Xfce sessions give Qt programs), on an X display with a window manager: each start is a child
// program of its own, driven with real key presses.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int Patience = 30000;
const QString Caption = QStringLiteral("Сохранить как");

QString xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(Patience);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// One start of the dialog, as the program shows it, left to the person.
class DialogStart {
public:
    DialogStart(const QString& home, const QString& theme,
                const QProcessEnvironment& locale = QProcessEnvironment()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QStringList localeVariables = locale.keys();
        for (const QString& variable : localeVariables)
            environment.insert(variable, locale.value(variable));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        if (theme.isEmpty())
            environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        else
            environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), theme);
        // GTK keeps its own settings in memory, away from the developer's.
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        m_child.setProcessEnvironment(environment);
        m_child.setWorkingDirectory(home);
        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_child.start(QStringLiteral(CHILD_PROGRAM), {QStringLiteral("person")});
    }
    ~DialogStart() {
        m_child.kill();
        m_child.waitForFinished(Patience);
    }

    // The dialog's window, once it shows under its caption with the keyboard focus.
    QString window() {
        QString found;
        if (!QTest::qWaitFor(
                [&] {
                    found = xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                                     QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(m_child.processId()), QStringLiteral("--name"),
                                     u'^' + Caption + u'$'})
                                .section(u'\n', 0, 0);
                    return !found.isEmpty();
                },
                Patience))
            return {};
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), found});
        // The dialog takes keys once it has set itself up.
        QTest::qWait(500);
        return found;
    }
    int visibleWindows() {
        const QString list = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(m_child.processId()),
                                      QStringLiteral("")});
        return list.isEmpty() ? 0 : int(list.count(u'\n') + 1);
    }
    static void press(const QStringList& keys) {
        xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
            keys);
    }
    static void type(const QString& text) {
        press({QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }

    // What the child reports under that word while it runs.
    QString saying(const QString& word) {
        QString found;
        const bool heard = QTest::qWaitFor(
            [&] {
                m_lines += QString::fromUtf8(m_child.readAllStandardOutput());
                for (const QString& line : m_lines.split(u'\n')) {
                    if (line.startsWith(word + u' ') && m_lines.contains(line + u'\n')) {
                        found = line.mid(word.size() + 1);
                        return true;
                    }
                }
                return false;
            },
            Patience);
        return heard ? found : QStringLiteral("(nothing said)");
    }

    // What the child reported under that word; waits for "chosen", which ends it.
    QString said(const QString& word) {
        if (!QTest::qWaitFor([&] { return m_child.state() == QProcess::NotRunning; }, Patience))
            return QStringLiteral("(the dialog's program did not end)");
        m_lines += QString::fromUtf8(m_child.readAllStandardOutput());
        for (const QString& line : m_lines.split(u'\n')) {
            if (line.startsWith(word + u' '))
                return line.mid(word.size() + 1);
        }
        return QStringLiteral("(nothing said)");
    }

private:
    QProcess m_child;
    QString m_lines;
};

} // namespace

class tst_save_dialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void savedAsAPersonDoes_data();
    void savedAsAPersonDoes();
    void russianUnderAnEnglishLocale_data();
    void russianUnderAnEnglishLocale();

private:
    // The locales compiled for the test, where the machine has no en_US.UTF-8 of its own.
    QTemporaryDir m_locales;
};

void tst_save_dialogs::initTestCase() {
    QProcess compile;
    compile.start(QStringLiteral("localedef"),
                  {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
                   QStringLiteral("UTF-8"), m_locales.filePath(QStringLiteral("en_US.UTF-8"))});
    QVERIFY(compile.waitForFinished(Patience));
    QCOMPARE(compile.exitCode(), 0);
}

void tst_save_dialogs::savedAsAPersonDoes_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("kind");
    // The keys that answer the question whether to replace a file: Qt's dialog proposes not to,
    // GTK's to replace it.
    QTest::addColumn<QStringList>("replace");
    QTest::newRow("Qt's own") << QString() << QStringLiteral("qt")
                              << QStringList{QStringLiteral("Tab"), QStringLiteral("space")};
    QTest::newRow("GTK's") << QStringLiteral("gtk3") << QStringLiteral("native")
                           << QStringList{QStringLiteral("Return")};
}

void tst_save_dialogs::savedAsAPersonDoes() {
    QFETCH(QString, theme);
    QFETCH(QString, kind);
    QFETCH(QStringList, replace);
    QTemporaryDir temporary;
    const QString home = temporary.path();
    for (const char* folder : {".config", "Pictures", "elsewhere"})
        QVERIFY(QDir(home).mkpath(QString::fromLatin1(folder)));
    const QString pictures = home + QStringLiteral("/Pictures");

    {
        // The proposed name in the Pictures folder, taken as it is.
        DialogStart start(home, theme);
        QVERIFY(!start.window().isEmpty());
        DialogStart::press({QStringLiteral("Return")});
        QCOMPARE(start.said(QStringLiteral("kind")), kind);
        QCOMPARE(start.said(QStringLiteral("folder")), pictures);
        QCOMPARE(start.said(QStringLiteral("filter")), QStringLiteral("Все файлы (*)"));
        QCOMPARE(start.said(QStringLiteral("chosen")), pictures + QStringLiteral("/picture.jpg"));
    }
    const QString saved = home + QStringLiteral("/elsewhere/saved.jpg");
    {
        // Another name in another folder, typed.
        DialogStart start(home, theme);
        QVERIFY(!start.window().isEmpty());
        DialogStart::type(saved);
        DialogStart::press({QStringLiteral("Return")});
        QCOMPARE(start.said(QStringLiteral("chosen")), saved);
    }
    QFile file(saved);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    {
        // The next start opens where the user saved; Esc cancels.
        DialogStart start(home, theme);
        QVERIFY(!start.window().isEmpty());
        DialogStart::press({QStringLiteral("Escape")});
        QCOMPARE(start.said(QStringLiteral("folder")), home + QStringLiteral("/elsewhere"));
        QCOMPARE(start.said(QStringLiteral("chosen")), QString());
    }
    {
        // An existing file is replaced only when the person says so.
        DialogStart start(home, theme);
        QVERIFY(!start.window().isEmpty());
        const int windows = start.visibleWindows();
        DialogStart::type(saved);
        DialogStart::press({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(start.visibleWindows() > windows, Patience);
        QTest::qWait(500);
        DialogStart::press(replace);
        QCOMPARE(start.said(QStringLiteral("chosen")), saved);
    }
}

void tst_save_dialogs::russianUnderAnEnglishLocale_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("Qt's own") << QString();
    QTest::newRow("GTK's") << QStringLiteral("gtk3");
}

void tst_save_dialogs::russianUnderAnEnglishLocale() {
    QFETCH(QString, theme);
    QTemporaryDir temporary;
    const QString home = temporary.path();
    for (const char* folder : {".config", "Pictures"})
        QVERIFY(QDir(home).mkpath(QString::fromLatin1(folder)));
    QFile sample(home + QStringLiteral("/Pictures/sample.jpg"));
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.write(QByteArray(1234567, 'j'));
    QVERIFY(sample.setFileTime(QDateTime(QDate(2026, 3, 7), QTime(14, 5)),
                               QFileDevice::FileModificationTime));
    sample.close();
    // A user of an English desktop, whose programs speak English.
    QProcessEnvironment english;
    english.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    english.insert(QStringLiteral("LC_ALL"), QString());
    english.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US:en"));
    english.insert(QStringLiteral("LOCPATH"), m_locales.path());

    DialogStart start(home, theme, english);
    QVERIFY(!start.window().isEmpty());
    if (theme.isEmpty()) {
        // Russian file types, Russian sizes, Russian dates.
        QCOMPARE(start.saying(QStringLiteral("details")),
                 QStringLiteral("1,18 МБ|Изображение JPEG|07.03.2026 14:05"));
    } else {
        QCOMPARE(start.saying(QStringLiteral("gtk-name")), QStringLiteral("_Имя:"));
    }
    DialogStart::press({QStringLiteral("Escape")});
    QCOMPARE(start.said(QStringLiteral("chosen")), QString());
    // What the program starts afterwards speaks the user's language.
    QCOMPARE(start.said(QStringLiteral("language")), QStringLiteral("en_US:en"));
}

QTEST_MAIN(tst_save_dialogs)
#include "tst_save_dialogs.moc"
