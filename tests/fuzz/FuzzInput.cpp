#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

FuzzText fuzzText(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    FuzzText input;
    input.choice = data[0] >> 1;
    if (data[0] & 1) {
        // Copied, not cast: the bytes after the first are not aligned for char16_t.
        input.text = QString(restSize / 2, Qt::Uninitialized);
        std::memcpy(input.text.data(), rest, static_cast<std::size_t>(restSize / 2) * 2);
    } else
        input.text = QString::fromUtf8(rest, restSize);
    return input;
}

namespace {
// Escapes everything outside printable ASCII, so that the report shows the exact code units.
QString visible(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown;
}
} // namespace

void require(bool holds, const char* promise, const QString& input, const QString& result) {
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n  input:  \"%s\"\n  result: \"%s\"\n", promise,
                 qPrintable(visible(input)), qPrintable(visible(result)));
    std::abort();
}
