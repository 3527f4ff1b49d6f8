// One start of the program's Save As dialog, as the program shows it, with the settings and the
// user folders of the environment. Reports on stdout, one line each:
//   "folder PATH"   the folder the dialog opened in
//   "file PATH"     the file it proposed
//   "place URL"     each place of its sidebar, in order
//   "filter TEXT"   the filter it shows
//   "kind qt|native" Qt's own dialog, or one of the desktop's (GTK's) that Qt stands in for
// then chooses the path given as its argument (or cancels without one) and ends; with the
// argument "person" it leaves the dialog to a person and reports, in the language the dialog
// speaks,
//   "details SIZE|TYPE|DATE" the columns of the file sample.jpg in Qt's dialog, once listed
//   "gtk-name TEXT"  what GTK's texts give for the save dialog's "_Name:" while it shows
// then "chosen PATH" (empty: cancelled) when the dialog has been answered, and the language of
// the programs it would start afterwards:
//   "language VALUE" $LANGUAGE, or "(unset)"
#include "Application.h"
#include "gui/QtDialogBackend.h"

#include <cstdio>
#include <libintl.h>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>

namespace {
void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The sample's row as Qt's dialog lists it; false while the folder is still being read.
bool sayDetails(const QFileDialog& dialog) {
    const auto* files = dialog.findChild<QFileSystemModel*>();
    const QAbstractProxyModel* shown = dialog.proxyModel();
    if (!files)
        return false;
    const QModelIndex sample =
        files->index(dialog.directory().filePath(QStringLiteral("sample.jpg")));
    if (!sample.isValid() || files->size(sample) == 0)
        return false;
    QStringList columns;
    for (int column = 1; column <= 3; ++column)
        columns << (shown ? shown->mapFromSource(sample.siblingAtColumn(column))
                          : sample.siblingAtColumn(column))
                       .data()
                       .toString();
    say(QStringLiteral("details ") + columns.join(u'|'));
    return true;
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
        say(QStringLiteral("filter ") + dialog->selectedNameFilter());
        // Qt's own dialog is made of Qt's widgets; for the desktop's Qt makes none.
        say(QStringLiteral("kind ") +
            (dialog->findChild<QLineEdit*>() ? QStringLiteral("qt") : QStringLiteral("native")));
        if (choice == QStringLiteral("person")) {
            if (dialog->findChild<QLineEdit*>()) {
                auto* details = new QTimer(dialog);
                QObject::connect(details, &QTimer::timeout, dialog, [details, dialog] {
                    if (sayDetails(*dialog))
                        details->stop();
                });
                details->start(20);
            } else {
                say(QStringLiteral("gtk-name ") + QString::fromUtf8(dgettext("gtk30", "_Name:")));
            }
            return;
        }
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
    say(QStringLiteral("language ") + (qEnvironmentVariableIsSet("LANGUAGE")
                                           ? qEnvironmentVariable("LANGUAGE")
                                           : QStringLiteral("(unset)")));
    return 0;
}
