#include "gui/DropText.h"

#include <QByteArrayView>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

namespace DropText {

namespace {

QByteArrayView untilFirstNul(const QByteArray& data) {
    const qsizetype nul = data.indexOf('\0');
    return nul < 0 ? QByteArrayView(data) : QByteArrayView(data).first(nul);
}

} // namespace

QString decodeUnicodeForm(const QByteArray& data) {
    return QString::fromUtf8(untilFirstNul(data));
}

QString decodeAnsiForm(const QByteArray& data) {
    // Stateless: a sequence cut off at the end becomes U+FFFD instead of waiting for more.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return decoder.decode(untilFirstNul(data));
}

std::optional<QString> fromMimeData(const QMimeData& data) {
    // Ask for each form by its name: QMimeData's own text() would also take a list of URLs
    // (dropped files) for text.
    if (data.hasFormat(UnicodeFormat))
        return decodeUnicodeForm(data.data(UnicodeFormat));
    if (data.hasFormat(AnsiFormat))
        return decodeAnsiForm(data.data(AnsiFormat));
    return std::nullopt;
}

QByteArray encodeUnicodeForm(const QString& text) {
    return text.toUtf8();
}

QByteArray encodeAnsiForm(const QString& text) {
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QList<Form> linkForms(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return {};
    // A URI list holds addresses in their encoded, ASCII form, one a line, each ended by CR LF.
    const QByteArray encoded = url.toEncoded();
    const QString titled = QString::fromLatin1(encoded) + u'\n' + text;
    QStringEncoder utf16(QStringConverter::Utf16LE);
    return {{UriListFormat, encoded + "\r\n"},
            {MozUrlFormat, utf16.encode(titled)},
            {NetscapeUrlFormat, titled.toUtf8()}};
}

} // namespace DropText
