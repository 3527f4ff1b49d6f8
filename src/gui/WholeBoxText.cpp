#include "gui/WholeBoxText.h"

#include <algorithm>
#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// How high the ink of a link's line in `font` reaches: its glyphs stand above the font's ascent
// and below its descent.
int inkHeight(const QFont& font) {
    QString printable;
    for (char16_t code = u'!'; code <= u'~'; ++code)
        printable += QChar(code);
    const QFontMetrics metrics(font);
    return std::max(metrics.height(), metrics.tightBoundingRect(printable).height());
}

// The height that the box leaves for its line of text, as its paint event computes it.
int lineRoom(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.contentsRect();
    option.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.state |= QStyle::State_Sunken;
    if (box.isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    return contents.marginsRemoved(box.textMargins()).height();
}

void fitText(QLineEdit& box, int needed) {
    const int missing = needed - lineRoom(box);
    if (missing <= 0)
        return;
    // Beyond the style's padding, the line reaches over the frame rather than being cut.
    QMargins margins = box.textMargins();
    margins.setTop(margins.top() - (missing + 1) / 2);
    margins.setBottom(margins.bottom() - missing / 2);
    box.setTextMargins(margins);
}

// Styles set their padding when they please (Adwaita's after the box is polished): the fit is
// made sure of just before each paint, and changes nothing once the line has its room.
class TextFit final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto& box = *static_cast<QLineEdit*>(watched);
        if (box.font() != m_font || m_inkHeight == 0) {
            m_font = box.font();
            m_inkHeight = inkHeight(m_font);
        }
        fitText(box, m_inkHeight);
        return false;
    }

private:
    QFont m_font;
    int m_inkHeight = 0;
};

} // namespace

void keepBoxTextWhole(QLineEdit* box) {
    box->installEventFilter(new TextFit(box));
}
