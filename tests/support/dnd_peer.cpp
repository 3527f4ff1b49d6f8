// Another program for drags between processes: it either drags a given text out of its window
// or takes what is dropped on it, and reports on stdout, one line each:
//   dnd_peer source TEXT   "ready X Y W H", "dragging" when a press has started the drag,
//                          "status ACTION" whenever the target's answer changes,
//                          "answer yes|no X Y W H" for each answer of an X target, with the
//                          rectangle of the screen it holds for (all 0: ask at every move),
//                          "taken yes|no ACTION" for an X target's word that a drop is done
//                          (whether it took the data, and how), "finished ACTION" when the
//                          drag is over
//   dnd_peer target        "ready X Y W H", "over ACTIONS" on each move over it,
//                          "offered TARGET ..." for a drop (the X targets of the drag, in the
//                          source's order), then "drop ACTIONS FORMAT=HEX ..." (the formats as
//                          Qt gives them, in their order)
//   dnd_peer target unix-seconds
//                          the same, and after each drop it asks the source for the text once
//                          more with a request stamped in Unix seconds, as pcmanfm does, then
//                          takes the drag selection for itself, as a program starting a drag
//                          does; "answered" once the source has answered that request
// It runs until it is ended.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHash>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <xcb/xcb.h>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString actionNames(Qt::DropActions actions) {
    QStringList names;
    if (actions & Qt::CopyAction)
        names << QStringLiteral("copy");
    if (actions & Qt::MoveAction)
        names << QStringLiteral("move");
    if (actions & Qt::LinkAction)
        names << QStringLiteral("link");
    return names.isEmpty() ? QStringLiteral("none") : names.join(u'+');
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

QString atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    const QString name = reply ? QString::fromLatin1(xcb_get_atom_name_name(reply),
                                                     xcb_get_atom_name_name_length(reply))
                               : QString();
    free(reply);
    return name;
}

// The XdndStatus messages that an X drop target sends to this program, its drag's source.
class XdndAnswers : public QAbstractNativeEventFilter {
public:
    XdndAnswers() {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        m_status = atomNamed(m_connection, "XdndStatus");
        m_finished = atomNamed(m_connection, "XdndFinished");
        m_actions = {{atomNamed(m_connection, "XdndActionCopy"), QStringLiteral("copy")},
                     {atomNamed(m_connection, "XdndActionMove"), QStringLiteral("move")},
                     {atomNamed(m_connection, "XdndActionLink"), QStringLiteral("link")}};
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        const uint32_t* data = client->data.data32;
        if (client->type == m_finished) {
            say(QStringLiteral("taken %1 %2")
                    .arg(data[1] & 1 ? QStringLiteral("yes") : QStringLiteral("no"),
                         m_actions.value(data[2], QStringLiteral("none"))));
            return false;
        }
        if (client->type != m_status)
            return false;
        say(QStringLiteral("answer %1 %2 %3 %4 %5")
                .arg(data[1] & 1 ? QStringLiteral("yes") : QStringLiteral("no"))
                .arg(data[2] >> 16)
                .arg(data[2] & 0xffff)
                .arg(data[3] >> 16)
                .arg(data[3] & 0xffff));
        return false;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_status = XCB_NONE;
    xcb_atom_t m_finished = XCB_NONE;
    QHash<xcb_atom_t, QString> m_actions;
};

class Source : public QWidget {
public:
    explicit Source(QString text) : m_text(std::move(text)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* mimeData = new QMimeData;
        mimeData->setText(m_text);
        drag->setMimeData(mimeData);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            say(QStringLiteral("status ") + actionNames(action));
        });
        say(QStringLiteral("dragging"));
        say(QStringLiteral("finished ") +
            actionNames(drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction)));
    }

private:
    QString m_text;
};

class Target : public QWidget, public QAbstractNativeEventFilter {
public:
    explicit Target(bool stampsInUnixSeconds) : m_stampsInUnixSeconds(stampsInUnixSeconds) {
        setAcceptDrops(true);
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t")
            return false;
        if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
            static_cast<const xcb_selection_notify_event_t*>(message)->property == m_askedProperty)
            say(QStringLiteral("answered"));
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
            noteOfferedTargets(*static_cast<const xcb_client_message_event_t*>(message));
        return false;
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { dragMoveEvent(event); }
    void dragMoveEvent(QDragMoveEvent* event) override {
        say(QStringLiteral("over ") + actionNames(event->possibleActions()));
        // Ask for a move where one is allowed, as a file manager would.
        event->setDropAction(event->possibleActions() & Qt::MoveAction ? Qt::MoveAction
                                                                       : Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override {
        QStringList parts{QStringLiteral("drop"), actionNames(event->possibleActions())};
        for (const QString& format : event->mimeData()->formats())
            parts << format + u'=' + QString::fromLatin1(event->mimeData()->data(format).toHex());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        say(QStringLiteral("offered ") + m_offered.join(u' '));
        say(parts.join(u' '));
        if (m_stampsInUnixSeconds)
            askAgainAndTakeTheSelection();
    }

private:
    // XdndEnter names the drag's first three targets, or has the source list all of them on its
    // window.
    void noteOfferedTargets(const xcb_client_message_event_t& message) {
        xcb_connection_t* c =
            qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        if (message.type != atomNamed(c, "XdndEnter"))
            return;
        const uint32_t* words = message.data.data32;
        QList<xcb_atom_t> targets{words[2], words[3], words[4]};
        if (words[1] & 1) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c,
                xcb_get_property(c, false, words[0], atomNamed(c, "XdndTypeList"), XCB_ATOM_ATOM, 0,
                                 1024),
                nullptr);
            const auto* atoms =
                reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
            targets = reply
                          ? QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply) /
                                                                 int(sizeof(xcb_atom_t)))
                          : QList<xcb_atom_t>();
            free(reply);
        }
        m_offered.clear();
        for (const xcb_atom_t target : targets)
            if (target != XCB_ATOM_NONE)
                m_offered << atomName(c, target);
    }

    void askAgainAndTakeTheSelection() {
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return;
        xcb_connection_t* c = x11->connection();
        const xcb_atom_t selection = atomNamed(c, "XdndSelection");
        const auto window = xcb_window_t(winId());
        m_askedProperty = atomNamed(c, "DND_PEER_TEXT");
        xcb_convert_selection(c, window, selection, atomNamed(c, "UTF8_STRING"), m_askedProperty,
                              xcb_timestamp_t(std::time(nullptr)));
        xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    bool m_stampsInUnixSeconds;
    xcb_atom_t m_askedProperty = XCB_ATOM_NONE;
    QStringList m_offered;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::unique_ptr<QWidget> window;
    std::optional<XdndAnswers> answers;
    if (args.size() == 3 && args[1] == QStringLiteral("source")) {
        window = std::make_unique<Source>(args[2]);
        answers.emplace();
    } else if ((args.size() == 2 ||
                (args.size() == 3 && args[2] == QStringLiteral("unix-seconds"))) &&
               args[1] == QStringLiteral("target")) {
        window = std::make_unique<Target>(args.size() == 3);
    } else {
        std::fprintf(stderr, "usage: dnd_peer source TEXT | dnd_peer target [unix-seconds]\n");
        return 2;
    }
    window->setWindowTitle(QStringLiteral("dnd_peer"));
    window->setGeometry(40, 40, 300, 150);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    const QRect frame = window->frameGeometry();
    say(QStringLiteral("ready %1 %2 %3 %4")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height()));
    return app.exec();
}
