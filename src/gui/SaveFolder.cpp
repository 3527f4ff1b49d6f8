#include "gui/SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace SaveFolder {

namespace {

const QString LastFolderKey = QStringLiteral("SaveAs/LastFolder");

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The user's folder of that kind, as the XDG user folders name it; empty when it does not exist
// (QStandardPaths names one even then).
QString userFolder(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    return isFolder(path) ? QDir::cleanPath(path) : QString();
}

} // namespace

QString initial() {
    QString last = QSettings().value(LastFolderKey).toString();
    if (isFolder(last))
        return last;
    for (const auto location :
         {QStandardPaths::PicturesLocation, QStandardPaths::DownloadLocation}) {
        QString folder = userFolder(location);
        // Without a folder of its own the XDG lookup falls back to home, which comes last here.
        if (!folder.isEmpty() && folder != QDir::homePath())
            return folder;
    }
    return QDir::homePath();
}

void remember(const QString& chosenPath) {
    QSettings().setValue(LastFolderKey, QFileInfo(chosenPath).absolutePath());
}

QList<QUrl> places() {
    QList<QUrl> urls{QUrl::fromLocalFile(QDir::homePath())};
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DownloadLocation,
                                QStandardPaths::PicturesLocation}) {
        const QString folder = userFolder(location);
        const QUrl url = QUrl::fromLocalFile(folder);
        if (!folder.isEmpty() && !urls.contains(url))
            urls << url;
    }
    return urls;
}

} // namespace SaveFolder
