#include "gui/DropText.h"

#include <QByteArrayView>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringEncoder>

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

} // namespace DropText
