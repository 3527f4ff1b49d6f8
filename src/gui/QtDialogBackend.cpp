#include "gui/QtDialogBackend.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {
// The folder of the last Save As of this run; the dialog opens there again.
QString lastSaveFolder;
} // namespace

bool QtDialogBackend::message(QWidget* owner, const QString& caption, const QString& text,
                              Icon icon, Buttons buttons) {
    QMessageBox box(icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::Question, caption,
                    text, QMessageBox::NoButton, owner);
    if (buttons == Buttons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Ok;
}

QString QtDialogBackend::saveFileName(QWidget* owner, const QString& proposedName,
                                      const QString& filter) {
    const QString folder = lastSaveFolder.isEmpty() ? QDir::currentPath() : lastSaveFolder;
    QFileDialog dialog(owner, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    lastSaveFolder = QFileInfo(path).absolutePath();
    return path;
}

void QtDialogBackend::about(QWidget* owner, const AboutInfo& info) {
    QMessageBox box(owner);
    box.setWindowTitle(QStringLiteral("О программе"));
    box.setIconPixmap(QApplication::windowIcon().pixmap(48, 48));
    box.setTextFormat(Qt::RichText);
    QString text = QStringLiteral("<p><b>%1</b></p><p>Версия %2</p>")
                       .arg(info.title.toHtmlEscaped(), info.version.toHtmlEscaped());
    if (!info.comment.isEmpty())
        text += QStringLiteral("<p>%1</p>").arg(info.comment.toHtmlEscaped());
    if (!info.dedication.isEmpty())
        text += QStringLiteral("<p><i>%1</i></p>").arg(info.dedication.toHtmlEscaped());
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void QtDialogBackend::report(QWidget* owner, const QString& caption, const QString& message,
                             const QString& details) {
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok, owner);
    box.setInformativeText(details);
    box.exec();
}
