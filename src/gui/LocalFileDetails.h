#pragma once
// The file details of Qt's own file dialog in the program's locale.

#include <QIdentityProxyModel>

// Qt's file system model writes sizes and dates in the system's locale ("1.18 MiB", US dates
// under en_US), its file types in the program's; this model, between the dialog and its file
// system model, writes the sizes and dates in the program's locale (QLocale()) too.
class LocalFileDetails final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;
};
