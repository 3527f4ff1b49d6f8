// The busy state of a download and the keyboard commands of the idle window.
#include "frmMain.h"

#include "Application.h"
#include "gui/Dialogs.h"
#include "gui/KeyCodes.h"
#include "libraries/Quillet/StdDialogs.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

bool frmMain::IsBusy() const {
    return Busy;
}

void frmMain::SetBusy(bool busy) {
    Busy = busy;
    const std::array<QWidget*, 4> inputs{txtDirectURL, txtSourceURL, cmdDownloadDirect,
                                         cmdDownloadSource};
    if (busy) {
        for (QWidget* input : inputs)
            input->setEnabled(false);
        // With every control disabled the window itself takes the keys, so Esc still reaches
        // Form_KeyDown.
        setFocus(Qt::OtherFocusReason);
        CancelRequested = false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        for (QWidget* input : inputs)
            input->setEnabled(true);
        txtSourceURL->setFocus(Qt::OtherFocusReason);
        setWindowTitle(RestingCaption);
        Platform::instance().showTaskbarProgress(std::nullopt);
    }
}

// Closing is refused while busy, but the end of the desktop session is not held up by a download:
// it is abandoned at its next block, and the partly received file is discarded.
void frmMain::SessionEnding() {
    if (IsBusy())
        CancelRequested = true;
}

void frmMain::closeEvent(QCloseEvent* event) {
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
    if (cancel)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void frmMain::Form_QueryUnload(bool& Cancel, qint16 /*UnloadMode*/) {
    if (IsBusy())
        Cancel = true;
}

void frmMain::Form_KeyDown(qint16 KeyCode, qint16 Shift) {
    if (IsBusy()) {
        if (KeyCode == KeyCodes::Escape && Shift == 0)
            CancelRequested = true;
        return;
    }
    if (KeyCode == KeyCodes::Escape && Shift == 0)
        close();
    if (KeyCode == KeyCodes::F1 && Shift == KeyCodes::ShiftMask)
        StdDialogs::ShowAbout(this, Application::title(), Application::version(), QString(),
                              QStringLiteral("Велиса"));
    if (KeyCode == KeyCodes::F1 && Shift == 0) {
        const QString readMe = tsBuildFileName(Application::folder(), QStringLiteral("ReadMe.TXT"));
        if (!Platform::instance().openDocument(readMe))
            Dialogs::critical(QStringLiteral("Не удаётся открыть файл ReadMe.TXT"));
    }
}
