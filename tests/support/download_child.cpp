// A download through the window, in a program of its own that a test can end in the middle of
// the transfer: Save As answered with TARGET, "progress" printed once the caption counts bytes.
//
//   download_child URL TARGET
#include "frmMain.h"
#include "support/ScriptedDialogs.h"

#include <cstdio>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3)
        return 2;
    ScriptedDialogs dialogs;
    dialogs.saveAnswer = QString::fromLocal8Bit(argv[2]);
    dialogs.messageAnswer = false;
    frmMain window;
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
    return 0;
}
