// The busy state of a download and the keyboard commands of the idle window.
#include "frmMain.h"

#include "Application.h"
#include "Dialogs.h"
#include "gui/EscBurst.h"
#include "gui/KeyCodes.h"
#include "libraries/Quillet/StdDialogs.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

// The window system may deliver Esc presses of a burst made while busy only after the download has
// ended, and the person may go on pressing for a moment; either way they would reach whichever
// window then takes the keys: the report, the question or the idle window, which they close.
// The filter watches the keys of every window of the program while busy and drops the burst's
// presses afterwards; it is gone as soon as the burst has ended.
class frmMain::EscBurstDrop final : public QObject {
public:
    using QObject::QObject;

    void watchWhileBusy() {
        m_burst = {};
        m_busy = true;
        QCoreApplication::instance()->installEventFilter(this);
    }

    void dropTheBurst() {
        m_busy = false;
        stopUnlessRunning();
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
            event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // An event without a stamp is not the keyboard's but one that a program made.
        if (key->timestamp() == 0)
            return false;
        const EscBurst::Press press{static_cast<quint32>(key->timestamp()),
                                    key->key() == Qt::Key_Escape, key->isAutoRepeat()};
        if (m_busy) {
            if (event->type() != QEvent::KeyRelease)
                m_burst.pressedWhileBusy(press);
            return false;
        }
        // The release of a dropped press goes with it.
        if (event->type() == QEvent::KeyRelease)
            return press.escape;
        // Qt asks about a press as a shortcut first, with the same stamp, so both get one answer.
        const bool drop = m_burst.dropsAfterwards(press);
        stopUnlessRunning();
        return drop;
    }

private:
    void stopUnlessRunning() {
        if (!m_burst.running())
            QCoreApplication::instance()->removeEventFilter(this);
    }

    EscBurst m_burst;
    bool m_busy = false;
};

bool frmMain::IsBusy() const {
    return Busy;
}

void frmMain::SetBusy(bool busy) {
    if (!busy && Busy) {
        // The download's last pump, after the request's and the file's: keys that came since
        // theirs still reach Form_KeyDown while busy, where they only ask for a cancel that
        // nothing takes any more, and an Esc among them counts for the burst.
        QCoreApplication::processEvents();
        m_escBurstDrop->dropTheBurst();
    }
    Busy = busy;
    const std::array<QWidget*, 4> inputs{txtDirectURL, txtSourceURL, cmdDownloadDirect,
                                         cmdDownloadSource};
    if (busy) {
        if (!m_escBurstDrop)
            m_escBurstDrop = new EscBurstDrop(this);
        m_escBurstDrop->watchWhileBusy();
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
void frmMain::sessionEnding() {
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
        if (!Platform::instance().openDocument(readMe, windowHandle()))
            Dialogs::critical(QStringLiteral("Не удаётся открыть файл ReadMe.TXT"));
    }
}
