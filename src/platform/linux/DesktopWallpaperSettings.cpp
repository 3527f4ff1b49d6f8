/*
 * Finds out which wallpaper the desktop is configured with and turns it into picture paths,
 * placements and colours. configuredWallpapers() asks runningDesktopPlace() where the settings are
 * kept, then takes one of two routes: the output of `gsettings` parsed by gnomeWallpaper(), or
 * Plasma's configuration file parsed by plasmaWallpapers(). Both routes end in
 * wallpaperPictureFile(), which replaces a description or a package folder with a single picture
 * suited to a screen. No settings are kept between calls, and a tool or file that cannot be read
 * counts as empty text.
 */
#include "platform/linux/DesktopWallpaperSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstdlib>
#include <limits>
#include <map>

namespace DesktopWallpaperSettings {

namespace {

// The settings tool answers at once; a hung one must not keep the background from showing.
constexpr int SettingsToolTimeoutMs = 3000;

QString localPath(const QString& uriOrPath) {
    const QUrl url(uriOrPath);
    return url.isLocalFile() ? url.toLocalFile() : uriOrPath;
}

QString runSettingsTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), arguments, QIODevice::ReadOnly);
    if (!tool.waitForFinished(SettingsToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(SettingsToolTimeoutMs);
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// A GVariant text value: a quoted string loses its quotes and escapes.
QString settingValue(QString text) {
    text = text.trimmed();
    if (text.size() < 2 || !(text.startsWith(u'\'') || text.startsWith(u'"')))
        return text;
    QString value;
    // The bounds leave out both quotes. A backslash is dropped and the character after it kept, so
    // 'it\'s' gives it's; a backslash right before the closing quote has nothing to escape and
    // stays.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 2 < text.size())
            ++i;
        value += text.at(i);
    }
    return value;
}

WallpaperPlacement gnomePlacement(const QString& option) {
    static const QHash<QString, WallpaperPlacement> placements{
        {QStringLiteral("none"), WallpaperPlacement::None},
        {QStringLiteral("wallpaper"), WallpaperPlacement::Tiled},
        {QStringLiteral("centered"), WallpaperPlacement::Centred},
        {QStringLiteral("scaled"), WallpaperPlacement::Scaled},
        {QStringLiteral("stretched"), WallpaperPlacement::Stretched},
        {QStringLiteral("zoom"), WallpaperPlacement::Zoomed},
        {QStringLiteral("spanned"), WallpaperPlacement::Spanned},
    };
    return placements.value(option, WallpaperPlacement::Zoomed);
}

WallpaperColour::Shading gnomeShading(const QString& type) {
    if (type == QStringLiteral("horizontal"))
        return WallpaperColour::Shading::Horizontal;
    if (type == QStringLiteral("vertical"))
        return WallpaperColour::Shading::Vertical;
    return WallpaperColour::Shading::Solid;
}

// Plasma stores the fill mode of Qt Quick's Image.
WallpaperPlacement plasmaPlacement(int fillMode) {
    // Modes 3 to 5 tile in both directions or in one and are all treated as tiled; 2, crop to
    // fill, falls to the default along with unknown numbers.
    switch (fillMode) {
    case 0:
        return WallpaperPlacement::Stretched;
    case 1:
        return WallpaperPlacement::Scaled;
    case 3:
    case 4:
    case 5:
        return WallpaperPlacement::Tiled;
    case 6:
        return WallpaperPlacement::Centred;
    default:
        return WallpaperPlacement::Zoomed;
    }
}

// Plasma writes colours as "r,g,b"; names and "#rrggbb" are read as well.
QColor plasmaColour(const QString& text) {
    // "61,174,233" splits into three numbers, and a fourth part would be ignored; "#3daee9" has no
    // comma and goes to fromString().
    const QStringList parts = text.split(u',');
    if (parts.size() >= 3)
        return QColor(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
    return QColor::fromString(text);
}

// Answers from the first file element after the opening of a static one, so whatever follows it in
// the document is never read. Empty if the description cannot be opened or has no such element.
QString stillPictureOfDescription(const QString& path, const QSize& screen) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // <background><static><file>PATH</file></static>..., or the file in several sizes:
    // <file><size width="W" height="H">PATH</size>...</file>.
    QXmlStreamReader xml(&file);
    bool inStatic = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"static")
            inStatic = true;
        if (!inStatic || !xml.isStartElement() || xml.name() != u"file")
            continue;
        QString direct;
        QString best;
        qint64 bestDistance = -1;
        const qint64 screenArea = qint64(screen.width()) * screen.height();
        while (!xml.atEnd() &&
               !(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"file")) {
            if (xml.isCharacters()) {
                direct += xml.text();
            } else if (xml.isStartElement() && xml.name() == u"size") {
                // Sizes are compared by area alone. For a 1920x1080 screen (2073600 pixels),
                // 1280x1024 is 762880 away and 2560x1440 is 1612800 away, so the smaller picture
                // is taken. The attributes have to be read before readElementText() moves on to
                // the closing tag.
                const qint64 distance =
                    std::abs(xml.attributes().value(QLatin1StringView("width")).toLongLong() *
                                 xml.attributes().value(QLatin1StringView("height")).toLongLong() -
                             screenArea);
                const QString candidate = xml.readElementText().trimmed();
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = candidate;
                }
            }
        }
        // With size elements present, `direct` normally holds just the white space between them,
        // so it serves only when no size gave a path.
        return best.isEmpty() ? direct.trimmed() : best;
    }
    return {};
}

QString bestImageOfPackage(const QString& folder, const QSize& screen) {
    // A package holds contents/images/<width>x<height>.<ext>.
    const QDir images(QDir::cleanPath(folder + QStringLiteral("/contents/images")));
    static const QRegularExpression sizeName(QStringLiteral("^(\\d+)x(\\d+)\\."));
    QString best;
    qint64 bestDistance = -1;
    // The images come sorted by name, and only a strictly smaller distance replaces the best, so
    // ties go to the first name.
    for (const QFileInfo& image : images.entryInfoList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch size = sizeName.match(image.fileName());
        // The distance adds the differences in width and height: for 1920x1080, 1600x1200.jpg
        // scores 320 + 120 = 440 and 2560x1440.jpg 640 + 360 = 1000. A name without a size scores
        // so high that it wins only if no image has one.
        const qint64 distance = size.hasMatch()
                                    ? std::abs(size.captured(1).toLongLong() - screen.width()) +
                                          std::abs(size.captured(2).toLongLong() - screen.height())
                                    : std::numeric_limits<qint64>::max() / 2;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = image.filePath();
        }
    }
    return best;
}

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of `key` in the [group] of a KDE configuration file.
QString kdeConfigValue(const QString& text, const QString& group, const QString& key) {
    bool inGroup = false;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Every header line switches the group on or off, so keys of the same name elsewhere are
        // skipped; the first match in the group is returned.
        if (trimmed.startsWith(u'['))
            inGroup = trimmed == u'[' + group + u']';
        else if (inGroup && trimmed.startsWith(key + u'='))
            return trimmed.mid(key.size() + 1);
    }
    return {};
}

// Gives a single entry however many screens there are, with the picture chosen for the size of the
// first. `screens` must not be empty, which configuredWallpapers() ensures.
QList<ScreenWallpaper> gnomeFamilyWallpapers(const Place& place, const QList<QRect>& screens) {
    const QString listing = runSettingsTool({QStringLiteral("list-recursively"), place.schema});
    if (listing.isEmpty())
        return {};
    // The tool runs a second time only where the place names a style setting; its answer comes
    // quoted and with a line end, which settingValue() strips.
    const bool dark =
        !place.styleSetting.isEmpty() &&
        settingValue(runSettingsTool(QStringList{QStringLiteral("get")} + place.styleSetting)) ==
            QStringLiteral("prefer-dark");
    ScreenWallpaper wallpaper = gnomeWallpaper(listing, dark);
    wallpaper.picturePath = wallpaperPictureFile(wallpaper.picturePath, screens.first().size());
    return {wallpaper};
}

QList<ScreenWallpaper> plasmaDesktopWallpapers(const QString& appletsrc,
                                               const QList<QRect>& screens) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString activity =
        kdeConfigValue(readFile(config + QStringLiteral("/kactivitymanagerdrc")),
                       QStringLiteral("main"), QStringLiteral("currentActivity"));
    QList<ScreenWallpaper> wallpapers =
        plasmaWallpapers(readFile(appletsrc), screens.size(), activity);
    // plasmaWallpapers() returns at most one entry per screen and in screen order, so the index
    // fits `screens`.
    for (qsizetype i = 0; i < wallpapers.size(); ++i) {
        wallpapers[i].picturePath =
            wallpaperPictureFile(wallpapers[i].picturePath, screens.at(i).size());
    }
    return wallpapers;
}

} // namespace

ScreenWallpaper gnomeWallpaper(const QString& listing, bool dark) {
    QHash<QString, QString> keys;
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        // "<schema> <key> <value>"
        const QStringList parts = line.split(u' ');
        if (parts.size() >= 3)
            keys.insert(parts.at(1), settingValue(parts.mid(2).join(u' ')));
    }
    ScreenWallpaper wallpaper;
    // MATE names a file, the others a URI.
    QString picture =
        keys.value(QStringLiteral("picture-filename"), keys.value(QStringLiteral("picture-uri")));
    const QString darkPicture = keys.value(QStringLiteral("picture-uri-dark"));
    if (dark && !darkPicture.isEmpty())
        picture = darkPicture;
    wallpaper.picturePath = localPath(picture);
    wallpaper.placement = gnomePlacement(keys.value(QStringLiteral("picture-options")));
    wallpaper.colour.first = QColor::fromString(keys.value(QStringLiteral("primary-color")));
    wallpaper.colour.second = QColor::fromString(keys.value(QStringLiteral("secondary-color")));
    wallpaper.colour.shading = gnomeShading(keys.value(QStringLiteral("color-shading-type")));
    return wallpaper;
}

// Works in two passes: the text is sorted into containments by number, then each screen picks one
// of them.
QList<ScreenWallpaper> plasmaWallpapers(const QString& appletsrc, qsizetype screenCount,
                                        const QString& activity) {
    struct Containment {
        QHash<QString, QString> keys;
        // The settings of each wallpaper plugin that the containment has used.
        QHash<QString, QHash<QString, QString>> wallpaperKeys;
    };
    // Ordered by number, which makes the choice among several containments of a screen repeatable.
    std::map<int, Containment> containments;
    static const QRegularExpression groupPart(QStringLiteral("\\[([^\\]]*)\\]"));
    QHash<QString, QString>* current = nullptr;
    for (const QString& rawLine : appletsrc.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'[')) {
            QStringList group;
            for (const QRegularExpressionMatch& part : groupPart.globalMatch(line))
                group.append(part.captured(1));
            // Null until a wanted group begins, so the keys of applets and other groups are passed
            // over.
            current = nullptr;
            if (group.size() < 2 || group.at(0) != QStringLiteral("Containments"))
                continue;
            Containment& containment = containments[group.at(1).toInt()];
            // [Containments][12] has two parts and holds the containment's own keys;
            // [Containments][12][Wallpaper][org.kde.image][General] has five and holds the
            // settings of one plugin.
            if (group.size() == 2)
                current = &containment.keys;
            else if (group.size() == 5 && group.at(2) == QStringLiteral("Wallpaper") &&
                     group.at(4) == QStringLiteral("General"))
                current = &containment.wallpaperKeys[group.at(3)];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Only the first equals sign separates, so a value may contain more of them; a line that
        // starts with one is skipped.
        if (current && equals > 0)
            current->insert(line.left(equals), line.mid(equals + 1));
    }

    QList<ScreenWallpaper> wallpapers;
    for (qsizetype screen = 0; screen < screenCount; ++screen) {
        const Containment* chosen = nullptr;
        for (const auto& [id, containment] : containments) {
            // A missing lastScreen reads as 0, so such a containment counts for the first screen.
            if (containment.keys.value(QStringLiteral("wallpaperplugin")).isEmpty() ||
                containment.keys.value(QStringLiteral("lastScreen")).toInt() != screen)
                continue;
            // The lowest number is taken at first and gives way to any later containment of the
            // current activity. With 5 in activity A and 9 in activity B, B picks 9, while A or an
            // unknown activity picks 5.
            if (!chosen || containment.keys.value(QStringLiteral("activityId")) == activity)
                chosen = &containment;
        }
        // Stopping here keeps entry i belonging to screen i; skipping a screen would shift the
        // later ones.
        if (!chosen)
            return wallpapers;
        ScreenWallpaper wallpaper;
        const QString plugin = chosen->keys.value(QStringLiteral("wallpaperplugin"));
        const QHash<QString, QString> settings = chosen->wallpaperKeys.value(plugin);
        if (plugin == QStringLiteral("org.kde.image")) {
            // Plasma's own default wallpaper where none was picked.
            wallpaper.picturePath = localPath(settings.value(
                QStringLiteral("Image"), QStringLiteral("/usr/share/wallpapers/Next/")));
            wallpaper.placement = plasmaPlacement(
                settings.value(QStringLiteral("FillMode"), QStringLiteral("2")).toInt());
        } else {
            // The plain-colour plugin and the others that draw no picture of a file.
            wallpaper.placement = WallpaperPlacement::None;
        }
        wallpaper.colour.first =
            plasmaColour(settings.value(QStringLiteral("Color"), QStringLiteral("0,0,0")));
        wallpapers.append(wallpaper);
    }
    return wallpapers;
}

QString wallpaperPictureFile(const QString& path, const QSize& screen) {
    if (path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
        return stillPictureOfDescription(path, screen);
    if (QFileInfo(path).isDir())
        return bestImageOfPackage(path, screen);
    return path;
}

Place runningDesktopPlace() {
    // The variable is a list such as "ubuntu:GNOME", which becomes UBUNTU and GNOME; the names
    // tested below must therefore be in capitals.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(u':', Qt::SkipEmptyParts);
    const auto running = [&desktops](const char* name) {
        return desktops.contains(QString::fromLatin1(name));
    };
    Place place;
    // The order matters when several names are listed: Cinnamon and MATE are tested before GNOME
    // and so get their own schemas.
    if (running("KDE")) {
        place.plasmaConfigFile =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc");
    } else if (running("X-CINNAMON")) {
        place.schema = QStringLiteral("org.cinnamon.desktop.background");
    } else if (running("MATE")) {
        place.schema = QStringLiteral("org.mate.background");
    } else if (running("GNOME") || running("UNITY") || running("BUDGIE") || running("PANTHEON") ||
               running("GNOME-CLASSIC") || running("GNOME-FLASHBACK")) {
        place.schema = QStringLiteral("org.gnome.desktop.background");
        place.styleSetting = {QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("color-scheme")};
    }
    return place;
}

QList<ScreenWallpaper> configuredWallpapers(const QList<QRect>& screens) {
    if (screens.isEmpty())
        return {};
    const Place place = runningDesktopPlace();
    if (!place.plasmaConfigFile.isEmpty())
        return plasmaDesktopWallpapers(place.plasmaConfigFile, screens);
    if (!place.schema.isEmpty())
        return gnomeFamilyWallpapers(place, screens);
    return {};
}

} // namespace DesktopWallpaperSettings
