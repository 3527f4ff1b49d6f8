// The busy state of a download and the keyboard commands of the idle window.
#include "frmMain.h"

#include "Application.h"
#include "Dialogs.h"
#include "gui/KeyCodes.h"
#include "libraries/Quillet/StdDialogs.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A person who presses Esc again and again to stop a download goes on for a moment after it has
// stopped; those presses are still meant for the download, not for the report that follows.
constexpr quint64 KeyBurstMs = 750;
} // namespace

// The window system may deliver keys that were pressed during a download only after it has
// ended, to whichever window is then active: the report, or the idle window. Any key stamped no
// later than the end of the busy state, or within a burst's length after it, is dropped, in every
// window of the program.
class frmMain::StaleKeyDrop final : public QObject {
public:
    using QObject::QObject;

    void dropUntil(quint64 time) {
        m_until = time;
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
            event->type() != QEvent::ShortcutOverride)
            return false;
        const quint64 stamp = static_cast<QKeyEvent*>(event)->timestamp();
        // An event without a stamp is not the window system's. X11's clock has 32 bits and
        // wraps, so only the difference counts.
        return stamp != 0 && static_cast<qint32>(static_cast<quint32>(stamp) -
                                                 static_cast<quint32>(m_until)) <= 0;
    }

private:
    quint64 m_until = 0;
};

bool frmMain::IsBusy() const {
    return Busy;
}

void frmMain::SetBusy(bool busy) {
    if (!busy && Busy) {
        // Keys still queued reach Form_KeyDown while busy, where they only ask for a cancel.
        QCoreApplication::processEvents();
        if (const std::optional<quint64> now = Platform::instance().inputEventTime()) {
            if (!staleKeyDrop)
                staleKeyDrop = new StaleKeyDrop(this);
            staleKeyDrop->dropUntil(*now + KeyBurstMs);
        }
    }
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
