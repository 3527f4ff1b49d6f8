// Drag and drop: text dropped on the window becomes the newsletter link and is converted at once;
// a press on the window drags the direct link out.
#include "frmMain.h"

#include "gui/DragData.h"
#include "gui/DropText.h"
#include "gui/KeyCodes.h"
#include "gui/LineEditPress.h"
#include "gui/TextLimit.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Runs one step of a procedure that goes on after a failed step; whether it ran through. Nobody
// is told why a step failed, so no reason is kept.
template <typename Step> bool attempt(Step&& step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

// Drops are only ever answered with copy. Qt turns an answer that the source does not allow
// into the source's own choice, and a move would have the source delete what was dragged, so a
// drag that does not allow copy is refused.
bool allowsCopy(const QDropEvent& event) {
    return event.possibleActions().testFlag(Qt::CopyAction);
}

// The feedback while a drag passes: copy over a target that takes drops, the platform's no-drop
// elsewhere. The answer holds only for `place`, the control under the pointer or the pointer's
// point: a source asks again once the pointer leaves it, so a refusal over one control never
// stands for the rest of the window.
void answerDragOver(QDragMoveEvent& event, bool accepting, const QRect& place) {
    accepting = accepting && allowsCopy(event);
    event.setDropAction(accepting ? Qt::CopyAction : Qt::IgnoreAction);
    if (accepting)
        event.accept(place);
    else
        event.ignore(place);
}

void answerDrop(QDropEvent& event, Qt::DropAction effect) {
    event.setDropAction(effect);
    event.setAccepted(effect != Qt::IgnoreAction);
}

} // namespace

// The labels and txtSourceURL have no drag and drop of their own that would serve: a label
// passes presses and drops on to the window, and a line edit inserts a drop at the caret.
class frmMain::ControlDragDrop : public QObject {
public:
    explicit ControlDragDrop(frmMain& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            answerDragOver(*static_cast<QDragMoveEvent*>(event), true,
                           static_cast<QWidget*>(watched)->rect());
            return true;
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            Qt::DropAction effect = Qt::IgnoreAction;
            if (allowsCopy(*drop))
                forwardDrop(watched, *drop->mimeData(), effect);
            answerDrop(*drop, effect);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched == m_window.txtSourceURL)
                return false;
            m_window.lblTag_MouseDown(labelIndex(watched));
            return true;
        default:
            return false;
        }
    }

private:
    qint16 labelIndex(QObject* label) const { return label == m_window.lblTag[0] ? 0 : 1; }

    void forwardDrop(QObject* watched, const QMimeData& data, Qt::DropAction& effect) {
        if (watched == m_window.txtSourceURL)
            m_window.txtSourceURL_OLEDragDrop(data, effect);
        else
            m_window.lblTag_OLEDragDrop(labelIndex(watched), data, effect);
    }

    frmMain& m_window;
};

void frmMain::setUpDragAndDrop() {
    // The X selections carry the clipboard as well as the drags.
    Platform::instance().guardSelectionClaims();
    // The output box takes no drops: Qt then hands them to the window, which refuses them there.
    txtDirectURL->setAcceptDrops(false);
    // The direct link is dragged out of its own box too, from its selection: the click that
    // gives the box the focus selects all of it.
    new LineEditPress(txtDirectURL, [this] { StartURLDrag(); });
    auto* controls = new ControlDragDrop(*this);
    for (QWidget* control : std::initializer_list<QWidget*>{lblTag[0], lblTag[1], txtSourceURL})
        control->installEventFilter(controls);
}

bool frmMain::DragEnabled() const {
    return acceptDrops();
}

void frmMain::setDragEnabled(bool vData) {
    for (QWidget* target :
         std::initializer_list<QWidget*>{this, lblTag[0], lblTag[1], txtSourceURL})
        target->setAcceptDrops(vData);
}

bool frmMain::isBackground(const QPointF& position) const {
    // The window's own drops and presses are those on the background and shpBack, which is
    // painted on it. Qt also hands the window what a child under the pointer did not take.
    return !childAt(position.toPoint());
}

// Over the background the answer holds for the pointer's point; over a control that takes no
// drops (the lower box, the buttons) it holds for that control.
QRect frmMain::dragAnswerPlace(const QPointF& position) const {
    const QPoint point = position.toPoint();
    for (QWidget* control = childAt(point); control; control = control->parentWidget()) {
        if (control->parentWidget() == this)
            return control->geometry();
    }
    return QRect(point, QSize(1, 1));
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Qt hands a widget the moves of a drag only after the widget took the drag's entry; refused
    // there (over the lower box, say), the drag would stay refused all over the window. So the
    // window takes the entry wherever it is, and the move that follows at once, like every later
    // one, gives the answer for its place.
    answerDragOver(*event, true, QRect(event->position().toPoint(), QSize(1, 1)));
}

void frmMain::dragMoveEvent(QDragMoveEvent* event) {
    answerDragOver(*event, isBackground(event->position()), dragAnswerPlace(event->position()));
}

void frmMain::dropEvent(QDropEvent* event) {
    Qt::DropAction effect = Qt::IgnoreAction;
    if (isBackground(event->position()) && allowsCopy(*event))
        Form_OLEDragDrop(*event->mimeData(), effect);
    answerDrop(*event, effect);
}

void frmMain::mousePressEvent(QMouseEvent* event) {
    if (isBackground(event->position()))
        Form_MouseDown();
    else
        QWidget::mousePressEvent(event);
}

void frmMain::Form_OLEDragDrop(const QMimeData& Data, Qt::DropAction& Effect) {
    HandleURLDrop(Data, Effect);
}

void frmMain::lblTag_OLEDragDrop(qint16 /*Index*/, const QMimeData& Data, Qt::DropAction& Effect) {
    HandleURLDrop(Data, Effect);
}

void frmMain::txtSourceURL_OLEDragDrop(const QMimeData& Data, Qt::DropAction& Effect) {
    HandleURLDrop(Data, Effect);
}

void frmMain::Form_MouseDown() {
    StartURLDrag();
}

void frmMain::lblTag_MouseDown(qint16 /*Index*/) {
    StartURLDrag();
}

void frmMain::HandleURLDrop(const QMimeData& Data, Qt::DropAction& Effect) {
    // Every step goes on after a failed one, and nothing may reach the event loop from here.
    std::optional<QString> text;
    const bool read = attempt([&] { text = DropText::fromMimeData(Data); });
    const qsizetype length = text ? TextLimit::length(*text) : 0;
    if (length > TextLimit::MaxBoxLength) {
        // Refused whole, never cut: the box keeps what it had, and the source is told that
        // nothing was taken.
        attempt([&] { refuseLongText(length); });
        Effect = Qt::IgnoreAction;
        return;
    }
    // Data that is offered as text but cannot be read still makes a text drop: the box then
    // keeps what it held.
    const bool isTextDrop = text || !read;
    if (text)
        attempt([&] { txtSourceURL->setText(*text); });
    if (isTextDrop)
        attempt([this] {
            if (!txtSourceURL->text().isEmpty())
                txtSourceURL_KeyDown(KeyCodes::Enter, 0);
        });
    Effect = isTextDrop ? Qt::CopyAction : Qt::IgnoreAction;
}

void frmMain::StartURLDrag() {
    if (IsBusy())
        return;
    setDragEnabled(false);
    // From here on a failure is only beeped, and drops are always taken again afterwards.
    const bool dragged = attempt([this] {
        // Qt's drag manager deletes the drag when it is over.
        auto* drag = new QDrag(this);
        auto* mimeData = new DragData;
        drag->setMimeData(mimeData);
        Qt::DropActions allowed;
        Form_OLEStartDrag(*mimeData, allowed);
        // Blocks until the data is dropped or the drag cancelled; started on the press itself.
        drag->exec(allowed, Qt::CopyAction);
    });
    if (!dragged)
        attempt(QApplication::beep);
    attempt([this] { setDragEnabled(true); });
}

void frmMain::Form_OLEStartDrag(DragData& Data, Qt::DropActions& AllowedEffects) {
    AllowedEffects = Qt::CopyAction;
    Data.setData(DropText::UnicodeFormat, DropText::encodeUnicodeForm(txtDirectURL->text()));
    Data.setData(DropText::AnsiFormat, DropText::encodeAnsiForm(txtDirectURL->text()));
    // A browser or a file manager takes a link only in a link's own forms; they go as a browser's
    // link drag has them, so that text editors and text fields insert the link.
    for (const DropText::Form& form : DropText::linkForms(txtDirectURL->text())) {
        if (form.format == DropText::UriListFormat && !ThisSystem::offersLinksAsUriList())
            Data.setUnlistedData(form.format, form.data);
        else
            Data.setData(form.format, form.data);
    }
}
