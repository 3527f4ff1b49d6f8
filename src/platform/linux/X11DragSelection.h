#pragma once
// The X selection that carries a drag's data to its receiver (XdndSelection), claimed with the X
// server's own time. Qt claims it with the last time that it saw in an event, and takes the time
// of a selection request for one: a partner that stamps its requests in Unix seconds (pcmanfm)
// moves that time years past the server's clock, the server then refuses every later claim of
// Qt's, and another program's drag data stays on offer.

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWindow;

class X11DragSelection : public QObject, public QAbstractNativeEventFilter {
public:
    X11DragSelection();
    ~X11DragSelection() override;

    // Claims the selection for a drag that `source` starts now, as soon as the server has told
    // its time: an empty change of a property of the window's own brings a PropertyNotify
    // stamped with it. Does nothing where the toolkit has no X connection.
    void claimFor(QWindow& source);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    quint32 m_timeProperty = 0;
    quint32 m_selection = 0;
    // The window whose PropertyNotify is awaited; 0: none.
    quint32 m_claimant = 0;
};
