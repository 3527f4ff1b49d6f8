#pragma once

#include "gui/QtDialogBackend.h"

#include <QApplication>
#include <QTranslator>

// The application object: the program's title, version and folder, and the last stop for an
// error that no handler caught.
class Application : public QApplication {
    Q_OBJECT
public:
    // Qt's own dialogs and buttons speak Russian, as the program does, whatever the locale.
    // The dialogs a person sees are Qt's.
    Application(int& argc, char** argv);
    ~Application() override;

    static QString title();
    // The version as the program shows it: "1.01.0009".
    static QString version();
    // The folder that holds the running program file.
    static QString folder();

    // An exception must never pass through Qt's event loop: an error that reaches the event
    // dispatch is reported as unhandled, and the program ends with a non-zero exit code.
    bool notify(QObject* receiver, QEvent* event) override;

    // Reports an error that no handler caught and ends the program at once.
    [[noreturn]] static void reportUnhandledError(const QString& details);

private:
    QTranslator m_qtTranslations;
    QtDialogBackend m_dialogs;
    DialogBackend* m_previousDialogs;
};
