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
    const QString exact = tsBuildFileName(folder, ListName);
    if (QFileInfo::exists(exact))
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

void DescriptionList::add(const QString& savedPath, const QString& url) {
    const QByteArray text = line(tsGetFileName(savedPath), url);
    if (text.isEmpty())
        return;
    const QString list = path(tsGetFilePath(savedPath));
    Platform::instance().setFileHidden(list);
    QFile file(list);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text);
    file.close();
    // Again, for a list that has just been created.
    Platform::instance().setFileHidden(list);
}
