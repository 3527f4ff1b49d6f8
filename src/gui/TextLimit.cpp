#include "gui/TextLimit.h"

#include "libraries/TovrelSupport/TovrelSupport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <utility>

namespace {

// QLineEdit counts its own limit in UTF-16 units: set to what the longest text takes, it never
// cuts a text that the box may hold, and the validator stops typing at the characters' limit.
class CharacterLimit : public QValidator {
public:
    explicit CharacterLimit(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int& /*pos*/) const override {
        return TextLimit::length(input) <= TextLimit::MaxBoxLength ? Acceptable : Invalid;
    }
};

class PasteLimit : public QObject {
public:
    PasteLimit(QLineEdit* box, std::function<void(qsizetype)> refuse)
        : QObject(box), m_box(box), m_refuse(std::move(refuse)) {
        box->setMaxLength(2 * TextLimit::MaxBoxLength);
        box->setValidator(new CharacterLimit(box));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (m_box->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
                   refused(QClipboard::Clipboard);
        case QEvent::MouseButtonRelease:
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                   QGuiApplication::clipboard()->supportsSelection() &&
                   refused(QClipboard::Selection);
        case QEvent::ContextMenu:
            showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
        }
    }

private:
    // The box's text with the pasted text is too long; it was refused. A paste replaces the
    // selection, the middle button's inserts beside it.
    bool refused(QClipboard::Mode mode) {
        const qsizetype replaced =
            mode == QClipboard::Clipboard ? TextLimit::length(m_box->selectedText()) : 0;
        const qsizetype length = TextLimit::length(m_box->text()) - replaced +
                                 TextLimit::length(QGuiApplication::clipboard()->text(mode));
        if (length <= TextLimit::MaxBoxLength)
            return false;
        m_refuse(length);
        return true;
    }

    // The box's own menu, whose Paste is checked as the keys are.
    void showContextMenu(const QPoint& at) {
        QMenu* menu = m_box->createStandardContextMenu();
        for (QAction* action : menu->actions()) {
            // Qt connects the menu's actions by name or by member, as its version has it.
            const bool paste =
                QObject::disconnect(action, SIGNAL(triggered()), m_box, SLOT(paste())) ||
                QObject::disconnect(action, &QAction::triggered, m_box, &QLineEdit::paste);
            if (paste)
                connect(action, &QAction::triggered, m_box, [this] {
                    if (!refused(QClipboard::Clipboard))
                        m_box->paste();
                });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    }

    QLineEdit* m_box;
    std::function<void(qsizetype)> m_refuse;
};

} // namespace

qsizetype TextLimit::length(QStringView text) {
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i - 1].isHighSurrogate() && text[i].isLowSurrogate()) {
            ++pairs;
            ++i;
        }
    }
    return text.size() - pairs;
}

QString TextLimit::refusal(const QString& subject, qsizetype length) {
    return QStringLiteral("%1 слишком длинный (символов: %2). В поле помещается не больше %3 "
                          "символов.")
        .arg(subject, tsFormatLong(length), tsFormatLong(MaxBoxLength));
}

void TextLimit::limitBox(QLineEdit* box, std::function<void(qsizetype)> refuse) {
    new PasteLimit(box, std::move(refuse));
}
