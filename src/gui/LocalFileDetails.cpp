#include "gui/LocalFileDetails.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of QFileSystemModel.
constexpr int SizeColumn = 1;
constexpr int DateColumn = 3;

} // namespace

QVariant LocalFileDetails::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files ||
        (index.column() != SizeColumn && index.column() != DateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    if (index.column() == DateColumn)
        return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
    // A folder shows no size.
    if (files->isDir(file))
        return QString();
    // In the units that the program's language writes: "1,18 МБ", not "MiB".
    return QLocale().formattedDataSize(files->size(file), 2, QLocale::DataSizeTraditionalFormat);
}
