#include "DescriptionList.h"

#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>

namespace {
const QString ListName = QStringLiteral("Descript.ion");
}

QString DescriptionList::path(const QString& folder) {
    QString exact = tsBuildFileName(folder, ListName);
    const QFileInfo exactEntry(exact);
    if (exactEntry.exists() || exactEntry.isSymLink())
        return exact;
    // Compared by hand rather than through a name filter, whose regular expression may not run
    // on the target file's thread, where the list is written (platform/TargetFile.h).
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (isListName(entry))
            return tsBuildFileName(folder, entry);
    }
    return exact;
}

QByteArray DescriptionList::line(const QString& fileName, const QString& url) {
    if (fileName.isEmpty())
        return {};
    for (const QString& field : {fileName, url}) {
        if (field.contains(u'\r') || field.contains(u'\n') || field.contains(QChar(0)))
            return {};
    }
    return ThisSystem::inCodePage(u'"' + fileName + QStringLiteral("\"  ") + url +
                                  QStringLiteral("\r\n"))
        .value_or(QByteArray());
}

bool DescriptionList::isListName(const QString& fileName) {
    return fileName.compare(ListName, Qt::CaseInsensitive) == 0;
}

void DescriptionList::add(const QString& savedPath, const QString& url) {
    const QString fileName = tsGetFileName(savedPath);
    if (isListName(fileName))
        return;
    QByteArray text = line(fileName, url);
    // A name that the code page cannot hold is listed by the file's short name, where the volume
    // keeps one: a wrong name could be another file's.
    if (text.isEmpty())
        text = line(ThisSystem::shortFileName(savedPath), url);
    if (text.isEmpty())
        return;
    const QString listPath = path(tsGetFilePath(savedPath));
    // A saved file that is the list under another name (a link to it) keeps the server's bytes.
    // Told by the file's identity: a canonical path reads the links on the way, on Windows with a
    // regular expression (platform/TargetFile.h).
    if (ThisSystem::isSameFile(savedPath, listPath))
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
