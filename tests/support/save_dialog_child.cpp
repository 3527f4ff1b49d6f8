// One start of the program's Save As dialog, as the program shows it, with the settings and the
// user folders of the environment. Reports on stdout, one line each:
//   "folder PATH"   the folder the dialog opened in
//   "file PATH"     the file it proposed
//   "place URL"     each place of its sidebar, in order
// then chooses the path given as its argument (or cancels without one) and ends.
#include "Application.h"
#include "gui/QtDialogBackend.h"

#include <cstdio>
#include <QFileDialog>
#include <QTimer>

namespace {
void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString choice = arguments.size() > 1 ? arguments.at(1) : QString();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        say(QStringLiteral("folder ") + dialog->directory().absolutePath());
        say(QStringLiteral("file ") + dialog->selectedFiles().value(0));
        for (const QUrl& place : dialog->sidebarUrls())
            say(QStringLiteral("place ") + place.toString());
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(choice);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll.start(20);
    QtDialogBackend dialogs;
    say(QStringLiteral("chosen ") + dialogs.saveFileName(nullptr, QStringLiteral("picture.jpg"),
                                                         QStringLiteral("Все файлы (*)")));
    return 0;
}
