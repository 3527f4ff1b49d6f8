/*
 * Builds the exception's what() text and its longer details.
 */
#include "libraries/LibraryError.h"

LibraryError::LibraryError(std::int32_t status, const QString& operation, const QString& reason)
    : std::runtime_error((operation + QStringLiteral(": ") + reason).toStdString()),
      m_status(status), m_operation(operation), m_reason(reason) {}

QString LibraryError::details() const {
    // The unsigned cast keeps a negative status to eight digits: NotFound shows as 0x80070002.
    return QStringLiteral("%1: %2 (0x%3)")
        .arg(m_operation, m_reason)
        .arg(static_cast<std::uint32_t>(m_status), 8, 16, QLatin1Char('0'));
}
