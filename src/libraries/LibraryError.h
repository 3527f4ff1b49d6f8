#pragma once

#include <cstdint>
#include <QString>
#include <stdexcept>

// A failing status of an operation of the support or component library. Library operations throw
// it instead of returning a negative status, so no caller can use a result that is not there.
class LibraryError : public std::runtime_error {
public:
    // Statuses in the style of the libraries' own: negative means failure.
    static constexpr std::int32_t InvalidArgument = static_cast<std::int32_t>(0x80070057);
    static constexpr std::int32_t NotFound = static_cast<std::int32_t>(0x80070002);
    static constexpr std::int32_t Failed = static_cast<std::int32_t>(0x80004005);

    LibraryError(std::int32_t status, const QString& operation, const QString& reason);

    std::int32_t status() const { return m_status; }
    QString operation() const { return m_operation; }
    QString reason() const { return m_reason; }
    // Operation, reason and status, for a report's details.
    QString details() const;

private:
    std::int32_t m_status;
    QString m_operation;
    QString m_reason;
};
