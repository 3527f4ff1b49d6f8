// A download through the window, in a program of its own that a test can end or stop in the
// middle of the transfer: Save As answered with TARGET, "progress" printed once the caption
// counts bytes, and the report's details if there is one. SILENCE_MS, when given, is how long the
// download waits for a silent server.
//
//   download_child URL TARGET [SILENCE_MS]
#include "frmMain.h"
#include "support/frmMainTestAccess.h"
#include "support/ScriptedDialogs.h"

#include <cstdio>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    ScriptedDialogs dialogs;
    dialogs.saveAnswer = QString::fromLocal8Bit(argv[2]);
    dialogs.messageAnswer = false;
    frmMain window;
    if (argc == 4)
        frmMainTestAccess::setSilenceLimit(window, QByteArray(argv[3]).toInt());
    bool told = false;
    QObject::connect(&window, &QWidget::windowTitleChanged, [&told](const QString& caption) {
        if (told || !caption.contains(u'['))
            return;
        told = true;
        std::puts("progress");
        std::fflush(stdout);
    });
    window.show();
    window.txtDirectURL->setText(QString::fromLocal8Bit(argv[1]));
    window.cmdDownloadDirect->click();
    for (const ScriptedDialogs::Report& report : std::as_const(dialogs.reports))
        std::fprintf(stderr, "report: %s\n", qPrintable(report.details));
    return 0;
}
