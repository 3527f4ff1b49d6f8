#pragma once
// The data of a drag out, which can hold a form that it does not offer: receivers are offered only
// the listed forms, while the toolkit can still make a listed form out of an unlisted one. Qt's X11
// drags answer a request for Mozilla's link form (text/x-moz-url) from the URI list alone, though
// offering the URI list itself would have text editors open the link instead of inserting it.

#include <QMimeData>
#include <QStringList>

class DragData : public QMimeData {
public:
    // Holds the data under the format without offering it.
    void setUnlistedData(const QString& format, const QByteArray& data);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

private:
    QStringList m_unlisted;
};
