#include "Application.h"
#include "DisplayStart.h"
#include "gui/DesktopBackdrop.h"
#include "libraries/LibraryError.h"
#include "modMain.h"
#include "platform/Platform.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace {

constexpr int WrongCommandLine = 2;
const QString Command = QStringLiteral("vexmor-link-parser");

// Options of Qt itself (QGuiApplication, QApplication and the X11 platform). They belong to the
// window system and go on to QApplication as before; a session manager restores the program
// with -session.
// clang-format off
const char* const QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "style",
    "stylesheet", "qmljsdebugger", "visual"};
const char* const QtSwitches[] = {
    "reverse", "widgetcount", "sync", "nograb", "dograb", "testability", "cmap"};
// clang-format on
// Of those with a value Qt reads only these as -name=value too; it passes over the others so
// written and would start without what was asked for.
const char* const QtOptionsWithJoinedValue[] = {"style", "stylesheet", "qmljsdebugger"};

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

int refuse(const QString& reason) {
    print(stderr, QStringLiteral("%1: %2\nСписок параметров: %1 --help\n").arg(Command, reason));
    return WrongCommandLine;
}

template <std::size_t Count> bool named(const char* const (&names)[Count], QStringView name) {
    return std::any_of(std::begin(names), std::end(names), [name](const char* candidate) {
        return name == QLatin1StringView(candidate);
    });
}

// The first of Qt's options given as -name=value where Qt reads the value only as the next
// argument; empty when there is none.
QString joinedValueQtPassesOver(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--"))
            break;
        if (!argument.startsWith(u'-'))
            continue;
        const QStringView option = QStringView(argument).mid(argument.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = option.indexOf(u'=');
        if (!named(QtOptionsWithValue, equals < 0 ? option : option.first(equals)))
            continue;
        if (equals < 0)
            ++i; // the value
        else if (!named(QtOptionsWithJoinedValue, option.first(equals)))
            return argument;
    }
    return {};
}

QString spelled(const QString& optionName) {
    return (optionName.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + optionName;
}

QString helpText(const QList<QCommandLineOption>& options) {
    QString text =
        QStringLiteral("Использование: %1 [параметр]\n\n"
                       "Разбор ссылок Vexmor: превращает ссылку из рассылки Vexmor в прямую\n"
                       "ссылку на картинку и скачивает любую из них в файл. Без параметров\n"
                       "открывает окно программы. F1 в окне открывает руководство;\n"
                       "подробнее: man %1.\n\n"
                       "Параметры:\n")
            .arg(Command);
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names())
            names << spelled(name);
        text += QStringLiteral("  %1  %2\n")
                    .arg(names.join(QStringLiteral(", ")), -14)
                    .arg(option.description());
    }
    return text;
}

// Answers --help and --version and refuses a wrong command line, all without a display: the
// exit status, or nothing when the window is to open.
std::optional<int> answerCommandLine(int argc, char** argv) {
    const QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("показать эту справку и выйти"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("показать версию программы и выйти"));
    parser.addOptions({help, version});
    auto addQtOption = [&parser](const char* name, bool takesValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        if (takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    };
    for (const char* name : QtOptionsWithValue)
        addQtOption(name, true);
    for (const char* name : QtSwitches)
        addQtOption(name, false);

    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        return refuse(unknown.isEmpty()
                          ? QStringLiteral("неверно указан параметр (%1)").arg(parser.errorText())
                          : QStringLiteral("неизвестный параметр «%1»").arg(spelled(unknown[0])));
    }
    if (const QString joined = joinedValueQtPassesOver(QCoreApplication::arguments());
        !joined.isEmpty())
        return refuse(QStringLiteral("неизвестный параметр «%1»").arg(joined));
    if (parser.isSet(help)) {
        print(stdout, helpText({help, version}));
        return EXIT_SUCCESS;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("Vexmor link parser, версия %1 (%2)\n")
                          .arg(Application::version(), QStringLiteral(VEXMOR_RELEASE_VERSION)));
        return EXIT_SUCCESS;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("лишний аргумент «%1»: программа не принимает ни ссылок, "
                                     "ни файлов в командной строке")
                          .arg(parser.positionalArguments().constFirst()));
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    ThisSystem::restrictLibrarySearch();
    if (argc > 1) {
        if (const std::optional<int> status = answerCommandLine(argc, argv))
            return *status;
    }
    std::optional<DisplayStart::Opening> opening(std::in_place, argc, argv);
    Application app(argc, argv);
    opening.reset();
    try {
        modMain::Main();
    } catch (const LibraryError& error) {
        Application::reportUnhandledError(error.details());
    }
    const int status = app.exec();
    // A read of the desktop's wallpaper may hang for good (a FIFO, a hung network mount): the
    // window is gone, and the program ends without waiting for it or taking down what it uses.
    if (DesktopBackdrop::readsRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
