#include "frmMain.h"

#include "Dialogs.h"
#include "gui/DesktopBackdrop.h"
#include "gui/KeyCodes.h"
#include "gui/LineEditPress.h"
#include "gui/SpokenCaption.h"
#include "gui/TextLimit.h"
#include "gui/WholeBoxText.h"
#include "gui/WindowFont.h"
#include "libraries/Quillet/CurlLibrary.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "libraries/TovrelSupport/TovrelSupportWindows.h"
#include "LinkConversion.h"

#include <algorithm>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// The panel behind the captions reaches past the window's top, left and bottom edges, so of
// its outline only the right edge, at x = 137, shows.
constexpr QRect PanelRect(-4, -4, 141, 85);
constexpr int PanelRightEdge = PanelRect.x() + PanelRect.width();

QLabel* createLabel(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    // A caption wider than planned (another font) may grow, but stays on the panel.
    QRect fitted = geometry;
    fitted.setWidth(std::min(std::max(geometry.width(), label->sizeHint().width()),
                             PanelRightEdge - geometry.x() - 1));
    label->setGeometry(fitted);
    return label;
}

// A screen reader names the box by its caption.
QLineEdit* createTextBox(QWidget* parent, const QRect& geometry, QLabel* caption) {
    auto* box = new QLineEdit(parent);
    box->setGeometry(geometry);
    keepBoxTextWhole(box);
    caption->setBuddy(box);
    box->setAccessibleName(caption->text());
    return box;
}

// The button's "..." says nothing to a screen reader: its purpose does, and the description what
// follows a press. No control has a tooltip.
QPushButton* createButton(QWidget* parent, const QRect& geometry, const QString& purpose,
                          const QString& description) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setGeometry(geometry);
    button->setAccessibleName(purpose);
    button->setAccessibleDescription(description);
    return button;
}

// Qt tells a screen reader that a plain top-level widget is a filler; this one is the program's
// window.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
    if (className == QStringLiteral("frmMain") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

const QString frmMain::RestingCaption = QStringLiteral("Vexmor link parser");

frmMain::frmMain()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    static const bool accessibleAsWindow = (QAccessible::installFactory(windowAccessible), true);
    Q_UNUSED(accessibleAsWindow);
    setWindowTitle(RestingCaption);
    setFont(windowFont());
    setFixedSize(457, 77);
    // Every repaint paints the background anew; nothing is kept of it between paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_desktopBackdrop = new DesktopBackdrop(this);
    createControls();
    setUpDragAndDrop();
    connect(qApp, &QGuiApplication::commitDataRequest, this, &frmMain::sessionEnding);
    // Where the toolkit draws the title bar itself (Qt on Wayland), a new caption shows only
    // with the window's next paint: a download changes nothing else while it runs.
    connect(this, &QWidget::windowTitleChanged, this, [this] { update(0, 0, 1, 1); });
    new SpokenCaption(this, RestingCaption);
    Form_Load();
}

void frmMain::createControls() {
    lblTag[0] = createLabel(this, QStringLiteral("URL из рассылки:"), QRect(12, 16, 98, 14));
    txtSourceURL = createTextBox(this, QRect(120, 12, 297, 21), lblTag[0]);
    cmdDownloadSource =
        createButton(this, QRect(420, 12, 25, 21), QStringLiteral("Скачать по ссылке из рассылки…"),
                     QStringLiteral("Спрашивает, куда сохранить файл, и скачивает его по "
                                    "ссылке из верхнего поля"));
    lblTag[1] = createLabel(this, QStringLiteral("Прямой URL:"), QRect(12, 44, 73, 14));
    txtDirectURL = createTextBox(this, QRect(120, 40, 297, 21), lblTag[1]);
    cmdDownloadDirect =
        createButton(this, QRect(420, 40, 25, 21), QStringLiteral("Скачать по прямой ссылке…"),
                     QStringLiteral("Спрашивает, куда сохранить картинку, и скачивает её по "
                                    "прямой ссылке из нижнего поля"));
    setAccessibleDescription(QStringLiteral(
        "Превращает ссылку из рассылки в прямую ссылку на картинку и скачивает картинку по "
        "любой из двух ссылок"));

    for (QLineEdit* box : {txtSourceURL, txtDirectURL})
        TextLimit::limitBox(box, refuseLongText);

    // An output field: written by the conversion, read by its button and by dragging out.
    txtDirectURL->setReadOnly(true);
    QPalette outputPalette = txtDirectURL->palette();
    outputPalette.setColor(QPalette::Base, outputPalette.color(QPalette::Button));
    txtDirectURL->setPalette(outputPalette);

    connect(cmdDownloadSource, &QPushButton::clicked, this, &frmMain::cmdDownloadSource_Click);
    connect(cmdDownloadDirect, &QPushButton::clicked, this, &frmMain::cmdDownloadDirect_Click);

    setTabOrder(txtSourceURL, cmdDownloadSource);
    setTabOrder(cmdDownloadSource, txtDirectURL);
    setTabOrder(txtDirectURL, cmdDownloadDirect);

    // Key preview: the window sees every key before the control that has the focus.
    for (QWidget* control : std::initializer_list<QWidget*>{txtSourceURL, cmdDownloadSource,
                                                            txtDirectURL, cmdDownloadDirect})
        control->installEventFilter(this);
    // The click that gives the upper box the focus leaves its text selected, as Tab does.
    new LineEditPress(txtSourceURL);
}

void frmMain::Form_Load() {
    tsCenterFormEx(this);
    if (!tsIsInIDE())
        tsSetWindowResIconAll(this, QStringLiteral("A_MAIN"));
    if (tsIsInIDE())
        txtSourceURL->setText(modMain::PageURLPrefix() + QStringLiteral("path=anime&img=321.jpg"));
    setDragEnabled(true);
}

// Waits for the load of libcurl that the window began, if it still runs.
frmMain::~frmMain() = default;

void frmMain::paintEvent(QPaintEvent* event) {
    Form_Paint(event->rect());
    // Neither the map nor the first paint waits for what the first download needs: it is made
    // ready once this paint has gone to the window system, at the event loop's next turn.
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &frmMain::prepareFirstDownload);
    }
}

void frmMain::Form_Paint(const QRect& area) {
    QPainter painter(this);
    m_desktopBackdrop->paint(painter, area);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setBrush(palette().button());
    painter.drawRect(PanelRect);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const qint16 code = KeyCodes::keyCode(*key);
        const qint16 shift = KeyCodes::shiftState(*key);
        Form_KeyDown(code, shift);
        if (watched == txtSourceURL)
            txtSourceURL_KeyDown(code, shift);
        // Enter presses a focused button, as Space does.
        if (code == KeyCodes::Enter && shift == 0 &&
            (watched == cmdDownloadSource || watched == cmdDownloadDirect)) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
        break;
    }
    case QEvent::FocusIn: {
        // Only a move of the focus between controls counts, not the window's re-activation.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == txtSourceURL)
            txtSourceURL_GotFocus();
        else if (watched == txtDirectURL)
            txtDirectURL_GotFocus();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    // A key that a control did not take comes here after its preview already ran; only a key
    // pressed while no control has the focus (as while busy) is the window's own.
    if (!focusWidget() || focusWidget() == this)
        Form_KeyDown(KeyCodes::keyCode(*event), KeyCodes::shiftState(*event));
    QWidget::keyPressEvent(event);
}

void frmMain::refuseLongText(qsizetype length) {
    Dialogs::critical(TextLimit::refusal(QStringLiteral("Текст"), length));
}

void frmMain::txtSourceURL_GotFocus() {
    tsHighlightText(txtSourceURL);
}

void frmMain::txtDirectURL_GotFocus() {
    tsHighlightText(txtDirectURL);
}

// The focus handler leaves alone a focus that only comes back with the window's activation (after
// a box, or from another program), so the whole text is selected here as well.
void frmMain::focusSourceURL() {
    txtSourceURL->setFocus(Qt::OtherFocusReason);
    txtSourceURL_GotFocus();
}

void frmMain::txtSourceURL_KeyDown(qint16 KeyCode, qint16 Shift) {
    if (KeyCode != KeyCodes::Enter || Shift != 0)
        return;
    const QString direct = modMain::GetDirectURL(txtSourceURL->text());
    // A long category stands in the direct link twice; the box would cut such a link, so it is
    // refused as a link that cannot be converted is.
    const qsizetype length = TextLimit::length(direct);
    if (length > TextLimit::MaxBoxLength) {
        Dialogs::critical(TextLimit::refusal(QStringLiteral("Прямой URL"), length));
        txtDirectURL->clear();
        return;
    }
    txtDirectURL->setText(direct);
}
