/*
 * Rewrites a newsletter link as a picture link by string work alone, with no network access and no
 * percent-decoding. The link is first split into a category and a file name, and the picture
 * address is then built from the two. A link that breaks the grammar travels as nullopt up to the
 * outermost call, which turns it into a message box and an empty string.
 */
#include "LinkConversion.h"

#include "Dialogs.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "SiteConfig.h"

#include <QStringList>

namespace modMain {

QString PageURLPrefix() {
    return QStringLiteral("http://") + SiteConfig::PageHost + QStringLiteral("/download.php?");
}

QString PictureURLPrefix() {
    return QStringLiteral("http://") + SiteConfig::PictureHost + QStringLiteral("/");
}

namespace {

struct LinkParts {
    QString category;
    QString fileName;
};

// The grammar of a newsletter link; nothing when the link breaks it.
std::optional<LinkParts> parseNewsletterLink(const QString& link) {
    const QString prefix = PageURLPrefix();
    if (!link.startsWith(prefix, Qt::CaseSensitive))
        return std::nullopt;
    const QString query = link.mid(prefix.size());
    if (query.isEmpty())
        return std::nullopt;
    // Empty parts are kept so that a stray "&" counts: "path=a&img=1.jpg&" gives three pieces and
    // is refused.
    const QStringList pieces = query.split(u'&', Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (pieces.size() != 2)
        return std::nullopt;

    static const QString pathKey = QStringLiteral("path=");
    static const QString imgKey = QStringLiteral("img=");
    LinkParts parts;
    for (const QString& piece : pieces) {
        if (piece.startsWith(pathKey, Qt::CaseSensitive))
            parts.category = tsTrimEx(piece.mid(pathKey.size()));
        else if (piece.startsWith(imgKey, Qt::CaseSensitive))
            parts.fileName = tsTrimEx(piece.mid(imgKey.size()));
        else
            return std::nullopt;
    }
    // This also catches a repeated key: "path=a&path=b" passes the loop but leaves the file name
    // empty.
    if (parts.fileName.isEmpty() || parts.category.isEmpty())
        return std::nullopt;
    return parts;
}

} // namespace

std::optional<QString> DirectURLFor(const QString& link) {
    const std::optional<LinkParts> parts = parseNewsletterLink(link);
    if (!parts)
        return std::nullopt;
    // The category's last part is repeated before the file name: "path=x/anime&img=321.jpg" gives
    // the prefix, then "x/anime/img/anime_321.jpg".
    return PictureURLPrefix() + parts->category + QStringLiteral("/img/") +
           GetLastPathPart(parts->category) + u'_' + parts->fileName;
}

QString GetDirectURL(const QString& link) {
    const std::optional<QString> direct = DirectURLFor(link);
    if (!direct) {
        Dialogs::critical(QStringLiteral("Неверно указан URL!"));
        return {};
    }
    return *direct;
}

QString GetLastPathPart(const QString& text) {
    const qsizetype slash = text.lastIndexOf(u'/', -1, Qt::CaseSensitive);
    return slash < 0 ? text : text.mid(slash + 1);
}

} // namespace modMain
