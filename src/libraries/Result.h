#pragma once
// How the project says that something could not be done.
//
// A failing status of a library operation is thrown as LibraryError. Everything else that can
// fail with a reason returns a Result: the value (nothing, for Result<>), or why there is none.
// No empty string stands for success, and no reason travels in an out-parameter.

#include <QString>
#include <utility>
#include <variant>

// Why something could not be done; built with failure(...) to return it as any Result.
template <typename Why = QString> struct Failure { Why why; };

inline Failure<QString> failure(QString why) {
    return {std::move(why)};
}

template <typename Why> Failure<Why> failure(Why why) {
    return {std::move(why)};
}

template <typename T = void, typename Why = QString> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<Why> failed) : m_state(std::in_place_index<1>, std::move(failed.why)) {}

    explicit operator bool() const { return m_state.index() == 0; }
    const T& value() const { return std::get<0>(m_state); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    // Only for a failed result.
    const Why& why() const { return std::get<1>(m_state); }

private:
    std::variant<T, Why> m_state;
};

template <typename Why> class [[nodiscard]] Result<void, Why> {
public:
    Result() = default;
    Result(Failure<Why> failed) : m_why(std::move(failed.why)), m_failed(true) {}

    explicit operator bool() const { return !m_failed; }
    // Only for a failed result.
    const Why& why() const { return m_why; }

private:
    Why m_why{};
    bool m_failed = false;
};
