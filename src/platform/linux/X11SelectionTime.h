#pragma once
// The time with which the toolkit claims the X selections (the clipboard, the mouse selection and
// a drag's data), kept at the X server's. Qt takes the time of each selection request for the
// server's, though the requestor chose it: a partner that stamps its requests in Unix seconds
// (pcmanfm) moves it years past the server's clock, and the server then refuses every later
// claim of Qt's, so that another program's clipboard, selection and drag data stay on offer.

#include <cstdint>
#include <optional>
#include <QAbstractNativeEventFilter>
#include <QObject>

class X11SelectionTime : public QObject, public QAbstractNativeEventFilter {
public:
    // Watches the toolkit's X connection; does nothing where the toolkit has none.
    X11SelectionTime();
    ~X11SelectionTime() override;
    X11SelectionTime(const X11SelectionTime&) = delete;
    X11SelectionTime& operator=(const X11SelectionTime&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool buttonHeld() const;
    // The property that the server's time is asked through, its atom's answer waited for once.
    std::uint32_t timeProperty();
    void askServerTime();
    void bringToolkitTimeTo(std::uint32_t serverTime);

    // The window of the program's own that the server's time is asked through; 0: no X.
    std::uint32_t m_window = 0;
    std::uint32_t m_timeProperty = 0;
    // The request for that atom while its answer has not been taken.
    std::optional<unsigned int> m_timePropertyRequest;
    // The furthest stamp of the requests since the server's time was last asked.
    std::optional<std::uint32_t> m_requestStamp;
};
