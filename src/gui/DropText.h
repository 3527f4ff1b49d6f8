#pragma once
// Text in the two forms that drag and drop exchange: the Unicode form, preferred, and the 8-bit
// form in the locale's encoding; and a web address in the forms that file managers and browsers
// take for a link. Works on data only, without a display.

#include <optional>
#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>

class QMimeData;

namespace DropText {

// The MIME types of the two forms, in the order of preference.
inline constexpr QLatin1StringView UnicodeFormat{"text/plain;charset=utf-8"};
inline constexpr QLatin1StringView AnsiFormat{"text/plain"};

// The text of each form ends at its first NUL; invalid or cut-off sequences become U+FFFD.
QString decodeUnicodeForm(const QByteArray& data);
QString decodeAnsiForm(const QByteArray& data);

// The text of the preferred form that the data offers; nothing when it offers neither.
std::optional<QString> fromMimeData(const QMimeData& data);

// The forms offered on a drag. MIME data carries its own length, so no NUL is appended: a
// receiver would take it for part of the text.
QByteArray encodeUnicodeForm(const QString& text);
QByteArray encodeAnsiForm(const QString& text);

// The link forms, offered after the text forms: a URI list of the one address, Mozilla's form
// (the address, a line feed and the text as its title, in UTF-16) and Netscape's (the same in
// UTF-8), the last two as browsers offer a link.
inline constexpr QLatin1StringView UriListFormat{"text/uri-list"};
inline constexpr QLatin1StringView MozUrlFormat{"text/x-moz-url"};
inline constexpr QLatin1StringView NetscapeUrlFormat{"_NETSCAPE_URL"};

struct Form {
    QLatin1StringView format;
    QByteArray data;
};

// The link forms of a text that is an http or https address as a whole; none for other text.
QList<Form> linkForms(const QString& text);

} // namespace DropText
