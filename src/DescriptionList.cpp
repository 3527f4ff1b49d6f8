#include "DescriptionList.h"

#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {
const QString ListName = QStringLiteral("Descript.ion");
}

QString DescriptionList::path(const QString& folder) {
    QString exact = tsBuildFileName(folder, ListName);
    const QFileInfo exactEntry(exact);
    if (exactEntry.exists() || exactEntry.isSymLink())
        return exact;
    const QStringList others = QDir(folder).entryList(
        {ListName}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    return others.isEmpty() ? exact : tsBuildFileName(folder, others.constFirst());
}

QByteArray DescriptionList::line(const QString& fileName, const QString& url) {
    for (const QString& field : {fileName, url}) {
        if (field.contains(u'\r') || field.contains(u'\n') || field.contains(QChar(0)))
            return {};
    }
    QStringEncoder toLocale(QStringConverter::System);
    return toLocale(u'"' + fileName + QStringLiteral("\"  ") + url + QStringLiteral("\r\n"));
}

bool DescriptionList::isListName(const QString& fileName) {
    return fileName.compare(ListName, Qt::CaseInsensitive) == 0;
}

void DescriptionList::add(const QString& savedPath, const QString& url) {
    const QString fileName = tsGetFileName(savedPath);
    const QByteArray text = line(fileName, url);
    if (text.isEmpty() || isListName(fileName))
        return;
    const QString listPath = path(tsGetFilePath(savedPath));
    // A saved file that is the list under another name (a link to it) keeps the server's bytes.
    if (const QString saved = QFileInfo(savedPath).canonicalFilePath();
        !saved.isEmpty() && saved == QFileInfo(listPath).canonicalFilePath())
        return;
    Platform& platform = Platform::instance();
    QFile list;
    // A read-only list cannot be opened for writing until it is made writable, which happens
    // through a descriptor of its own.
    if (platform.openOwnRegularFile(list, listPath, QIODevice::ReadOnly)) {
        platform.setFileHidden(list);
        list.close();
    }
    if (!platform.openOwnRegularFile(
            list, listPath, QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return;
    // Again, for a list that has just been created.
    platform.setFileHidden(list);

    const qint64 oldSize = list.size();
    QByteArray ending;
    if (oldSize > 0 && (!list.seek(oldSize - 1) || list.read(1) != "\n"))
        ending = QByteArrayLiteral("\r\n");
    // One write, so that no other program sees half a line; what did not fit is taken back.
    if (list.write(ending + text) != ending.size() + text.size())
        list.resize(oldSize);
}
