#include "Application.h"

#include "libraries/LibraryError.h"
#include "libraries/Quillet/DialogBackend.h"
#include "libraries/Quillet/StdDialogs.h"
#include "ProgramTitle.h"

#include <QLibraryInfo>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), m_previousDialogs(DialogBackend::install(&m_dialogs)) {
    setOrganizationName(QStringLiteral("Tovrel"));
    setApplicationName(QStringLiteral("vexmor-link-parser"));
    setApplicationVersion(version());
    // Qt's dialogs speak the program's language whatever the user's: their file types, dates and
    // sizes follow the default locale, their texts the translation.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Without Debian's qt6-translations-l10n Qt's dialogs stay in English; nothing else changes.
    if (m_qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslations);
}

Application::~Application() {
    DialogBackend::install(m_previousDialogs);
}

QString Application::title() {
    return programTitle();
}

QString Application::version() {
    return QStringLiteral(VEXMOR_VERSION_TEXT);
}

QString Application::folder() {
    return applicationDirPath();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const LibraryError& error) {
        reportUnhandledError(error.details());
    } catch (const std::exception& error) {
        reportUnhandledError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportUnhandledError(QStringLiteral("unknown error"));
    }
}

void Application::reportUnhandledError(const QString& details) {
    std::fprintf(stderr, "vexmor-link-parser: unhandled error: %s\n", qPrintable(details));
    StdDialogs::ReportError(activeWindow(), title(), details,
                            QStringLiteral("Непредвиденная ошибка."));
    std::fflush(nullptr);
    // Unwinding further would run the half-done handlers' code, and Qt's own teardown may not
    // run safely from inside an event: leave at once.
    std::_Exit(EXIT_FAILURE);
}
