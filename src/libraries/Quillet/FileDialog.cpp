/*
 * Turns a bar-separated filter into Qt's form and asks the installed dialog backend for a save
 * name, which replaces the proposed one.
 */
#include "libraries/Quillet/FileDialog.h"

#include "libraries/LibraryError.h"
#include "libraries/Quillet/DialogBackend.h"

#include <QStringList>

QString FileDialog::qtFilter(const QString& filter) {
    if (filter.isEmpty())
        return {};
    const QStringList fields = filter.split(u'|');
    // A trailing bar adds an empty field, so "All|*.*|" splits into three and is refused.
    if (fields.size() % 2 != 0)
        throw LibraryError(LibraryError::InvalidArgument, QStringLiteral("FileDialog::Filter"),
                           QStringLiteral("a description without its pattern: ") + filter);
    QStringList entries;
    for (qsizetype i = 0; i < fields.size(); i += 2) {
        const QStringList patterns = fields.at(i + 1).split(u';', Qt::SkipEmptyParts);
        entries.append(QStringLiteral("%1 (%2)").arg(fields.at(i), patterns.join(u' ')));
    }
    return entries.join(QStringLiteral(";;"));
}

bool FileDialog::ShowSaveDialog() {
    const QString chosen =
        DialogBackend::installed().saveFileName(m_owner, m_fileName, qtFilter(m_filter));
    // An empty answer counts as a cancel and leaves the proposed name untouched.
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen;
    return true;
}
