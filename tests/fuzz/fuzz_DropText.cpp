// Dropped text data in either form, with NULs anywhere and any byte count: decoding reads no
// byte past the data, keeps nothing from the first NUL on and loses nothing before it, and a
// drop with both forms is read from the Unicode one.
#include "FuzzInput.h"
#include "gui/DropText.h"

#include <QMimeData>

namespace {

QByteArray untilNul(const QByteArray& data) {
    const qsizetype nul = data.indexOf('\0');
    return nul < 0 ? data : data.first(nul);
}

// What a decoded form must be: no NUL, and, unless something undecodable was replaced,
// exactly the bytes before the first NUL once encoded again.
void checkDecoded(const QByteArray& data, const QString& text, const QByteArray& encodedAgain,
                  const char* form) {
    const QString input = QString::fromLatin1(data.toHex());
    require(!text.contains(QChar(0)), form, input, text);
    require(text.contains(QChar::ReplacementCharacter) || encodedAgain == untilNul(data), form,
            input, text);
}

void checkMimeData(std::uint8_t choice, const QByteArray& data) {
    // The two halves stand for the two forms; either may be missing, and other data may come
    // along, as dropped files do.
    const QByteArray unicode = data.first(data.size() / 2);
    const QByteArray ansi = data.mid(data.size() / 2);
    QMimeData mime;
    if (choice & 2)
        mime.setData(DropText::UnicodeFormat, unicode);
    if (choice & 4)
        mime.setData(DropText::AnsiFormat, ansi);
    if (choice & 8)
        mime.setData(QStringLiteral("text/uri-list"), "file:///tmp/picture.jpg\r\n");

    const std::optional<QString> text = DropText::fromMimeData(mime);
    const QString input = QString::fromLatin1(data.toHex());
    if (!(choice & 6)) {
        require(!text, "no text form, no text", input, text.value_or(QString()));
        return;
    }
    const QString expected =
        (choice & 2) ? DropText::decodeUnicodeForm(unicode) : DropText::decodeAnsiForm(ansi);
    require(text == expected, "the Unicode form is preferred", input, text.value_or(QString()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    // Not copied: the decoders get exactly the dropped bytes, without the NUL that a QByteArray
    // of its own keeps after its end, so a read past the data is caught.
    const QByteArray dropped =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    if (choice & 1) {
        checkMimeData(choice, dropped);
        return 0;
    }
    const QString unicode = DropText::decodeUnicodeForm(dropped);
    checkDecoded(dropped, unicode, DropText::encodeUnicodeForm(unicode), "the Unicode form");
    const QString ansi = DropText::decodeAnsiForm(dropped);
    checkDecoded(dropped, ansi, DropText::encodeAnsiForm(ansi), "the 8-bit form");
    return 0;
}
