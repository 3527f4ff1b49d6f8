#include "gui/QtDialogBackend.h"

#include "gui/LocalFileDetails.h"
#include "gui/SaveFolder.h"
#include "libraries/Quillet/CurlLibrary.h"
#include "platform/Platform.h"

#include <algorithm>
#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTextLayout>

namespace {

// A box belongs to the program's window, which it stands over, even when the program was not the
// active one (text dropped from another program): without an owner it would open in the middle
// of the screen, apart from the window it speaks of.
QWidget* ownerWindow(QWidget* owner) {
    if (owner)
        return owner->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    }
    return nullptr;
}

// A message box centred on its owner. Qt places a dialog before the box has sized itself to its
// texts (which happens as it is shown), so it would stand off the owner's centre.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QWidget* owner = parentWidget();
        if (!owner)
            return;
        QRect placed(QPoint(), size());
        placed.moveCenter(owner->window()->geometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect available = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), available.left(),
                                       std::max(available.left(), available.right() - width())));
            placed.moveTop(std::clamp(placed.top(), available.top(),
                                      std::max(available.top(), available.bottom() - height())));
        }
        move(placed.topLeft());
    }
};

// Room for the whole caption in the title bar, beside the window's icon and its buttons. The
// window manager, or Qt itself on Wayland, draws the caption in a title font of its own, mostly
// bold and often larger than the box's: it is measured in the larger of the two, bold.
int captionWidth(const QMessageBox& box) {
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    if (QFontInfo(titleFont).pixelSize() < QFontInfo(box.font()).pixelSize())
        titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // The icon and the minimise, maximise and close buttons are each about a title bar square,
    // and a fifth square stands for the gaps and the frame.
    const int titleBarHeight =
        std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight), title.height() + 12);
    return title.horizontalAdvance(box.windowTitle()) + 5 * titleBarHeight;
}

// The text with a line break wherever a line would be wider than `width` in `font`: between words
// where it can, and within a word that is wider by itself (a long path has no blank to break at).
QString brokenToWidth(const QString& text, const QFont& font, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines.join(u'\n');
}

// Shows the box modally. Its texts are never read as markup: a server's status line, a URL or a
// file name in them shows as it is, never as a link. No line is wider than half the screen, so
// that the box, which Qt sizes by its longest line, stays on the screen.
int run(QMessageBox& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int lineWidth = screen ? screen->availableGeometry().width() / 2 : 0;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        if (lineWidth <= 0 || label->text().isEmpty())
            continue;
        if (const QString broken = brokenToWidth(label->text(), label->font(), lineWidth);
            broken != label->text())
            label->setText(broken);
    }
    // Qt sizes a message box by its texts alone; a spacer across its grid keeps it wide enough
    // for the caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth(box), 0, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    // On Wayland Qt takes the launcher's activation token out of the environment when it
    // activates a window, as it may around the box.
    CurlLibrary::finishAheadLoad();
    return box.exec();
}

} // namespace

bool QtDialogBackend::message(QWidget* owner, const QString& caption, const QString& text,
                              Icon icon, Buttons buttons) {
    CentredBox box(icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::Question, caption,
                   text, QMessageBox::NoButton, ownerWindow(owner));
    if (buttons == Buttons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return run(box) == QMessageBox::Ok;
}

QString QtDialogBackend::saveFileName(QWidget* owner, const QString& proposedName,
                                      const QString& filter) {
    // GTK's dialog, which GNOME and the desktops akin to it give Qt programs, speaks the user's
    // language unless told otherwise, from its making to its end: through the environment,
    // which libcurl's libraries read while they load.
    CurlLibrary::finishAheadLoad();
    const std::unique_ptr<QObject> inRussian = Platform::instance().desktopDialogsInRussian();
    // It has no caption of its own: it gets the one of Qt's dialog.
    QFileDialog dialog(owner, QStringLiteral("Сохранить как"), SaveFolder::initial(), filter);
    dialog.setProxyModel(new LocalFileDetails(&dialog));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSidebarUrls(SaveFolder::places());
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    SaveFolder::remember(path);
    return path;
}

void QtDialogBackend::about(QWidget* owner, const AboutInfo& info) {
    CentredBox box(ownerWindow(owner));
    box.setWindowTitle(QStringLiteral("О программе"));
    box.setIconPixmap(QApplication::windowIcon().pixmap(48, 48));
    QStringList lines{info.title, QStringLiteral("Версия ") + info.version};
    if (!info.comment.isEmpty())
        lines << info.comment;
    if (!info.dedication.isEmpty())
        lines << info.dedication;
    box.setText(lines.join(QStringLiteral("\n\n")));
    box.setStandardButtons(QMessageBox::Ok);
    run(box);
}

void QtDialogBackend::report(QWidget* owner, const QString& caption, const QString& message,
                             const QString& details) {
    CentredBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok, ownerWindow(owner));
    box.setInformativeText(details);
    run(box);
}
