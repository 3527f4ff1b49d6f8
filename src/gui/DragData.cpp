/*
 * Stores unlisted forms like the others and leaves them out of formats() alone.
 */
#include "gui/DragData.h"

void DragData::setUnlistedData(const QString& format, const QByteArray& data) {
    setData(format, data);
    if (!m_unlisted.contains(format))
        m_unlisted << format;
}

QStringList DragData::formats() const {
    QStringList listed = QMimeData::formats();
    for (const QString& format : m_unlisted)
        listed.removeAll(format);
    return listed;
}

bool DragData::hasFormat(const QString& mimeType) const {
    // Asks the base list, since the overridden formats() would deny unlisted forms.
    return QMimeData::formats().contains(mimeType);
}
