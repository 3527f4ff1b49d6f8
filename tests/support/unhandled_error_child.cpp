// Throws a library error from an event handler and lets the application deal with it; the
// report that the program would show is printed instead.
#include "Application.h"
#include "libraries/LibraryError.h"
#include "support/ScriptedDialogs.h"

#include <cstdio>
#include <QTimer>

class PrintingDialogs : public ScriptedDialogs {
public:
    void report(QWidget* owner, const QString& caption, const QString& message,
                const QString& details) override {
        ScriptedDialogs::report(owner, caption, message, details);
        std::printf("report|%s|%s|%s\n", qPrintable(caption), qPrintable(message),
                    qPrintable(details));
    }
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    PrintingDialogs dialogs;
    QTimer::singleShot(0, [] {
        throw LibraryError(LibraryError::InvalidArgument, QStringLiteral("tsTest"),
                           QStringLiteral("raised on purpose"));
    });
    QTimer::singleShot(5000, [] { std::printf("event loop went on\n"); });
    return app.exec();
}
