#include "platform/windows/SystemMessage.h"

namespace SystemMessage {

QString of(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = QString::fromWCharArray(buffer, int(length)).trimmed();
    LocalFree(buffer);
    // A code the system has no text for is still worth telling.
    return text.isEmpty() ? QStringLiteral("0x%1").arg(error, 8, 16, QLatin1Char('0')) : text;
}

} // namespace SystemMessage
