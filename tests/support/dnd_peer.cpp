// Another program for drags between processes: it either drags a given text out of its window
// or takes what is dropped on it, and reports on stdout, one line each:
//   dnd_peer source TEXT   "ready X Y W H", "dragging" when a press has started the drag,
//                          "status ACTION" whenever the target's answer changes,
//                          "answer yes|no X Y W H" for each answer of an X target, with the
//                          rectangle of the screen it holds for (all 0: ask at every move),
//                          "finished ACTION" when the drag is over
//   dnd_peer target        "ready X Y W H", "over ACTIONS" on each move over it,
//                          "drop ACTIONS FORMAT=HEX ..." for a drop (the formats in their order)
// It runs until it is ended.
#include <cstdio>
#include <optional>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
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

// The XdndStatus messages that an X drop target sends to this program, its drag's source.
class XdndAnswers : public QAbstractNativeEventFilter {
public:
    XdndAnswers() {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        const char name[] = "XdndStatus";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, sizeof name - 1, name), nullptr);
        if (reply)
            m_status = reply->atom;
        free(reply);
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_status)
            return false;
        const uint32_t* data = client->data.data32;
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

class Target : public QWidget {
public:
    Target() { setAcceptDrops(true); }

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
        say(parts.join(u' '));
    }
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
    } else if (args.size() == 2 && args[1] == QStringLiteral("target")) {
        window = std::make_unique<Target>();
    } else {
        std::fprintf(stderr, "usage: dnd_peer source TEXT | dnd_peer target\n");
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
