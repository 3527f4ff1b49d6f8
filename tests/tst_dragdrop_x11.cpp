// Real drags between this program's window and another program on an X server, driven with
// xdotool as a person would drag with the mouse.
#include "frmMain.h"
#include "gui/QtDialogBackend.h"
#include "LinkConversion.h"
#include "support/Steps.h"
#include "support/WindowFixture.h"
#include "support/XcbCalls.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDrag>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace {

constexpr int Timeout = 30000;
// How long a partner's copy may take before the keys are pressed again.
constexpr int CopyAnswerMs = 5000;

// The other program (support/dnd_peer), and the lines it has reported.
class Peer {
public:
    explicit Peer(const QStringList& arguments) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
        });
        process.start(QStringLiteral(DND_PEER), arguments);
    }
    ~Peer() {
        process.kill();
        process.waitForFinished();
    }

    // The line that starts with the word, or an empty string.
    QString line(const QString& word) const {
        for (const QString& l : lines)
            if (l == word || l.startsWith(word + u' '))
                return l;
        return {};
    }
    bool said(const QString& word) const { return !line(word).isEmpty(); }
    qsizetype count(const QString& word) const {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const QString& l) { return l.startsWith(word + u' '); });
    }

    // The middle of its window, once it has reported it.
    QPoint centre() const {
        const QStringList ready = line(QStringLiteral("ready")).split(u' ');
        return QRect(ready[1].toInt(), ready[2].toInt(), ready[3].toInt(), ready[4].toInt())
            .center();
    }

    QProcess process;
    QStringList lines;
};

// Mouse actions, one xdotool run at a time.
class Mouse {
public:
    void run(const QStringList& arguments) {
        process.start(QStringLiteral("xdotool"), arguments);
        process.waitForStarted();
    }
    bool idle() const { return process.state() == QProcess::NotRunning; }
    void release() { run({QStringLiteral("mouseup"), QStringLiteral("1")}); }
    // Where drag steps give up: the button released, which ends any drag.
    Steps::Step releaseWhenIdle() {
        return {[this] { return idle(); }, [this] { release(); }};
    }

    static QStringList moveTo(QPoint to) {
        return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(to.x()),
                QString::number(to.y())};
    }
    // The points of a path of a few steps, as a hand moves.
    static QList<QPoint> points(QPoint from, QPoint to) {
        QList<QPoint> path;
        constexpr int steps = 5;
        for (int i = 1; i <= steps; ++i)
            path << from + (to - from) * i / steps;
        return path;
    }
    // The drag follows each motion.
    static QStringList path(QPoint from, QPoint to) {
        QStringList arguments;
        for (QPoint point : points(from, to))
            arguments << moveTo(point);
        return arguments;
    }

    QProcess process;
};

// Reports the window's positions of a drag passing over it.
class DragMoves : public QObject {
public:
    DragMoves(QWidget& window, std::function<void(QPoint)> moved) : m_moved(std::move(moved)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
            m_moved(static_cast<QDragMoveEvent*>(event)->position().toPoint());
        return false;
    }

private:
    std::function<void(QPoint)> m_moved;
};

// Another program on the X server that owns selections and reads them, stamping its requests
// with the server's time as GTK programs do.
class SelectionPartner {
public:
    SelectionPartner() : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        m_property = xcbAtom(m_connection, "SELECTION_PARTNER");
        m_timeProperty = xcbAtom(m_connection, "SELECTION_PARTNER_TIME");
    }
    ~SelectionPartner() { xcb_disconnect(m_connection); }
    SelectionPartner(const SelectionPartner&) = delete;
    SelectionPartner& operator=(const SelectionPartner&) = delete;

    void own(const char* selection) {
        xcb_set_selection_owner(m_connection, m_window, xcbAtom(m_connection, selection),
                                serverTime());
        xcbRoundTrip(m_connection);
    }
    // It owns the selection itself.
    bool owns(const char* selection) const { return owner(selection) == m_window; }
    // The selection's owner is a window of the test program's own X connection.
    bool ownedByTheProgram(const char* selection) const {
        const xcb_window_t window = owner(selection);
        const xcb_setup_t* program = xcb_get_setup(qtXcbConnection());
        return window != XCB_WINDOW_NONE &&
               (window & ~program->resource_id_mask) == program->resource_id_base;
    }
    // The selection's text as a paste gets it; nothing when its owner does not give it.
    std::optional<QString> text(const char* selection) {
        xcb_convert_selection(m_connection, m_window, xcbAtom(m_connection, selection),
                              xcbAtom(m_connection, "UTF8_STRING"), m_property, serverTime());
        xcb_flush(m_connection);
        std::optional<xcb_atom_t> answered;
        // The owner is this process, so its events go on meanwhile.
        const bool noticed = QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY)
                        answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
                    std::free(event);
                }
                return answered.has_value();
            },
            Timeout);
        if (!noticed || *answered == XCB_ATOM_NONE)
            return std::nullopt;
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, true, m_window, m_property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                   nullptr);
        const QString result =
            reply ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                      xcb_get_property_value_length(reply))
                  : QString();
        std::free(reply);
        return result;
    }

private:
    xcb_window_t owner(const char* selection) const {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, xcbAtom(m_connection, selection)),
            nullptr);
        const xcb_window_t window = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return window;
    }

    // The server's time now, from the notice of an empty change of a property of its own; the
    // notices of the transfers' property are older.
    xcb_timestamp_t serverTime() {
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_timeProperty,
                            XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(m_connection);
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            const auto* notice = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                              notice->atom == m_timeProperty;
            const xcb_timestamp_t time = notice->time;
            std::free(event);
            if (ours)
                return time;
        }
        return XCB_CURRENT_TIME;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_timeProperty = XCB_ATOM_NONE;
};

QPoint centreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

QString hex(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toHex());
}

} // namespace

class tst_dragdrop_x11 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textDraggedFromAnotherProgramOntoALabelIsConverted();
    void badTextFromAnotherProgramIsReportedOverTheWindow();
    void boxLimitCountsCharactersAndARefusalTakesNothing_data();
    void boxLimitCountsCharactersAndARefusalTakesNothing();
    void dropIsTakenAfterCrossingARefusingControl_data();
    void dropIsTakenAfterCrossingARefusingControl();
    void dragOutDeliversTheDirectLinkToAnotherProgram_data();
    void dragOutDeliversTheDirectLinkToAnotherProgram();
    void dragReleasedOverTheOwnWindowChangesNothing();
    void dragOutKeepsItsDataAfterAPartnerStampedInUnixSeconds();
    void copyAndSelectionAreOwnedAfterAPartnerStampedInUnixSeconds();
    void directLinkDraggedIntoATextEditorIsInserted();

private:
    // The window's own drag runs while it refuses drops.
    bool dragRuns() const { return !f->window.DragEnabled(); }
    // Releases the button once the source knows that the window takes the drop, and waits for
    // the dropped newsletter link of the sea picture to be converted.
    void dropWhenTaken(Steps& steps, const Peer& source);
    // Drags the other program's text onto the upper label and lets go once the window takes it.
    void dropOnTheUpperLabel(Steps& steps, const Peer& source);
    void followAnswers();
    void dragDirectLinkTo(const Peer& target);
    void dragDirectLinkTo(QPoint target);
    void dragDirectLinkToAPartnerStampedInUnixSeconds();
    void clickAndPressKeys(QWidget* box, const QStringList& keys);

    std::unique_ptr<WindowFixture> f;
    // The last answer of a target to the window's own drag.
    Qt::DropAction dragAnswer = Qt::IgnoreAction;
    Mouse mouse;
};

void tst_dragdrop_x11::init() {
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->waitExposed());
    // A click into a box gives it the focus only in the active window.
    f->window.activateWindow();
    QVERIFY(f->waitActive());
    dragAnswer = Qt::IgnoreAction;
}

void tst_dragdrop_x11::cleanup() {
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
    // A test that failed half-way must not leave the button held for the next one.
    mouse.release();
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
    f.reset();
}

void tst_dragdrop_x11::dropWhenTaken(Steps& steps, const Peer& source) {
    steps.add([&] { return mouse.idle() && source.said(QStringLiteral("status copy")); },
              [this] { mouse.release(); });
    steps.start(Timeout, mouse.releaseWhenIdle());
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("finished")), Timeout);
    QCOMPARE(source.line(QStringLiteral("finished")), QStringLiteral("finished copy"));
    QTRY_COMPARE_WITH_TIMEOUT(f->window.txtDirectURL->text(),
                              modMain::PictureURLPrefix() + "nature/sea/img/sea_5.jpg", Timeout);
}

void tst_dragdrop_x11::dropOnTheUpperLabel(Steps& steps, const Peer& source) {
    mouse.run(Mouse::moveTo(source.centre()) << QStringLiteral("mousedown") << QStringLiteral("1"));
    steps.add([&] { return mouse.idle() && source.said(QStringLiteral("dragging")); },
              [&] { mouse.run(Mouse::path(source.centre(), centreOf(f->window.lblTag[0]))); });
    steps.add([&] { return mouse.idle() && source.said(QStringLiteral("status copy")); },
              [this] { mouse.release(); });
    steps.start(Timeout, mouse.releaseWhenIdle());
}

void tst_dragdrop_x11::followAnswers() {
    connect(f->window.findChild<QDrag*>(), &QDrag::actionChanged, this,
            [this](Qt::DropAction action) { dragAnswer = action; });
}

void tst_dragdrop_x11::textDraggedFromAnotherProgramOntoALabelIsConverted() {
    const QString link = modMain::PageURLPrefix() + QStringLiteral("path=nature/sea&img=5.jpg");
    Peer source({QStringLiteral("source"), link});
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("ready")), Timeout);
    f->window.txtSourceURL->setText(QStringLiteral("replaced"));

    Steps steps;
    mouse.run(Mouse::moveTo(source.centre()) << QStringLiteral("mousedown") << QStringLiteral("1"));
    steps.add([&] { return mouse.idle() && source.said(QStringLiteral("dragging")); },
              [&] { mouse.run(Mouse::path(source.centre(), centreOf(f->window.lblTag[0]))); });
    dropWhenTaken(steps, source);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f->window.txtSourceURL->text(), link);
    QVERIFY(f->dialogs.order.isEmpty());
}

// The other program is the active one when its text is dropped; the message still belongs to the
// window and stands over it, not in the middle of the screen.
void tst_dragdrop_x11::badTextFromAnotherProgramIsReportedOverTheWindow() {
    f->window.move(60, 700);
    QTRY_COMPARE(f->window.pos(), QPoint(60, 700));
    QtDialogBackend qtDialogs;
    DialogBackend* scripted = DialogBackend::install(&qtDialogs);
    const auto restore = qScopeGuard([scripted] { DialogBackend::install(scripted); });
    Peer source({QStringLiteral("source"), QStringLiteral("not a link")});
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("ready")), Timeout);

    QWidget* owner = nullptr;
    QPoint offCentre;
    QString text;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        owner = box->parentWidget();
        offCentre = box->geometry().center() - f->window.geometry().center();
        text = box->text();
        box->done(QMessageBox::Ok);
    });
    poll.start(20);
    Steps steps;
    dropOnTheUpperLabel(steps, source);

    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("finished")), Timeout);
    QCOMPARE(text, QStringLiteral("Неверно указан URL!"));
    QCOMPARE(owner, &f->window);
    QVERIFY2(offCentre.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

void tst_dragdrop_x11::boxLimitCountsCharactersAndARefusalTakesNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("message");
    const QString emoji = QStringLiteral("\U0001F600");
    // A character beyond the 65 536 a box takes: the source learns that nothing was taken.
    QTest::newRow("a character too long")
        << QString(65537, u'a') << QStringLiteral("taken no none")
        << QStringLiteral("Текст слишком длинный (символов: 65\u00A0537). В поле помещается не "
                          "больше 65\u00A0536 символов.");
    QTest::newRow("an emoji too long")
        << QString(65536, u'a') + emoji << QStringLiteral("taken no none")
        << QStringLiteral("Текст слишком длинный (символов: 65\u00A0537). В поле помещается не "
                          "больше 65\u00A0536 символов.");
    // An emoji is one character, though two units of UTF-16.
    QTest::newRow("as long as a box takes, an emoji last")
        << QString(65535, u'a') + emoji << QStringLiteral("taken yes copy")
        << QStringLiteral("Неверно указан URL!");
}

void tst_dragdrop_x11::boxLimitCountsCharactersAndARefusalTakesNothing() {
    QFETCH(QString, text);
    QFETCH(QString, taken);
    QFETCH(QString, message);
    Peer source({QStringLiteral("source"), text});
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("ready")), Timeout);
    f->window.txtSourceURL->setText(QStringLiteral("before"));

    Steps steps;
    dropOnTheUpperLabel(steps, source);
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("taken")), Timeout);
    QCOMPARE(source.line(QStringLiteral("taken")), taken);
    QCOMPARE(f->window.txtSourceURL->text(),
             taken == QStringLiteral("taken yes copy") ? text : QStringLiteral("before"));
    QCOMPARE(f->dialogs.messages.size(), 1);
    QCOMPARE(f->dialogs.messages[0].text, message);
}

void tst_dragdrop_x11::dropIsTakenAfterCrossingARefusingControl_data() {
    QTest::addColumn<QString>("crossed");
    QTest::addColumn<QString>("end");
    QTest::newRow("lower box, then the background") << "txtDirectURL"
                                                    << "background";
    QTest::newRow("a button, then a label") << "cmdDownloadDirect"
                                            << "lblTag 1";
}

// The refusal over a control that takes no drops holds for that control only: further on, the
// source asks again and the drop is taken.
void tst_dragdrop_x11::dropIsTakenAfterCrossingARefusingControl() {
    QFETCH(QString, crossed);
    QFETCH(QString, end);
    const QString link = modMain::PageURLPrefix() + QStringLiteral("path=nature/sea&img=5.jpg");
    Peer source({QStringLiteral("source"), link});
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("ready")), Timeout);
    QWidget* refusing = crossed == QStringLiteral("txtDirectURL")
                            ? static_cast<QWidget*>(f->window.txtDirectURL)
                            : static_cast<QWidget*>(f->window.cmdDownloadDirect);
    const QPoint over = centreOf(refusing);
    // Between the rows, right of the panel: the background.
    const QPoint target = end == QStringLiteral("background")
                              ? f->window.mapToGlobal(QPoint(300, 36))
                              : centreOf(f->window.lblTag[1]);
    // The window answered a position over the refusing control.
    bool answeredOver = false;
    DragMoves moves(f->window,
                    [&](QPoint at) { answeredOver |= refusing->geometry().contains(at); });

    Steps steps;
    mouse.run(Mouse::moveTo(source.centre()) << QStringLiteral("mousedown") << QStringLiteral("1"));
    steps.add([&] { return mouse.idle() && source.said(QStringLiteral("dragging")); },
              [&] { mouse.run(Mouse::path(source.centre(), over)); });
    // A source sends no position while it waits for the answer to the last one: each step is
    // made once the window has answered the one before, so that every step is asked about.
    qsizetype answered = 0;
    for (const QPoint point : Mouse::points(over, target))
        steps.add(
            [&] {
                return mouse.idle() && answeredOver &&
                       source.count(QStringLiteral("answer")) > answered;
            },
            [&, point] {
                answered = source.count(QStringLiteral("answer"));
                mouse.run(Mouse::moveTo(point));
            });
    dropWhenTaken(steps, source);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(answeredOver);
    // No answer holds for both places.
    for (const QString& line : source.lines) {
        if (!line.startsWith(QStringLiteral("answer ")))
            continue;
        const QStringList parts = line.split(u' ');
        const QRect place(parts[2].toInt(), parts[3].toInt(), parts[4].toInt(), parts[5].toInt());
        QVERIFY2(!(place.contains(over) && place.contains(target)), qPrintable(line));
    }
}

void tst_dragdrop_x11::dragOutDeliversTheDirectLinkToAnotherProgram_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("address");
    const QString link = modMain::PictureURLPrefix() + QStringLiteral("anime/img/anime_Ё.jpg");
    const QByteArray address = QUrl(link).toEncoded();
    QTest::newRow("from a label") << "label" << link << address;
    // The click into the box selects all of it; a press on the selection and a move drag it.
    QTest::newRow("from the lower box") << "lower box" << link << address;
    QTest::newRow("text that is no web address") << "label"
                                                 << "Прямой URL" << QByteArray();
}

void tst_dragdrop_x11::dragOutDeliversTheDirectLinkToAnotherProgram() {
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QByteArray, address);
    const QString link = text;
    f->window.txtDirectURL->setText(link);
    Peer target({QStringLiteral("target")});
    QTRY_VERIFY_WITH_TIMEOUT(target.said(QStringLiteral("ready")), Timeout);
    const QPoint start = from == QStringLiteral("label")
                             ? centreOf(f->window.lblTag[1])
                             : f->window.txtDirectURL->mapToGlobal(QPoint(30, 10));

    bool refusedDropsDuringTheDrag = false;
    Steps steps;
    bool pressAloneDragged = false;
    QElapsedTimer since;
    if (from == QStringLiteral("label")) {
        mouse.run(Mouse::moveTo(start) << QStringLiteral("mousedown") << QStringLiteral("1"));
    } else {
        // The click that gives the box the focus selects the whole link; a press on the
        // selection starts the drag only once the mouse moves.
        mouse.run(Mouse::moveTo(start) << QStringLiteral("click") << QStringLiteral("1"));
        steps.add([&] { return mouse.idle() && f->window.txtDirectURL->selectedText() == link; },
                  [&] { since.start(); });
        // A second press, not the second half of a double click.
        steps.add([&] { return since.hasExpired(QApplication::doubleClickInterval() + 100); },
                  [&] {
                      mouse.run({QStringLiteral("mousedown"), QStringLiteral("1")});
                  });
        steps.add([&] { return mouse.idle(); }, [&] { since.start(); });
        steps.add([&] { return since.hasExpired(200); },
                  [&] {
                      pressAloneDragged = dragRuns();
                      mouse.run(Mouse::moveTo(start + QPoint(12, 0)));
                  });
    }
    steps.add([&] { return mouse.idle() && dragRuns(); },
              [&] {
                  refusedDropsDuringTheDrag = !f->window.lblTag[0]->acceptDrops() &&
                                              !f->window.lblTag[1]->acceptDrops() &&
                                              !f->window.txtSourceURL->acceptDrops();
                  followAnswers();
                  mouse.run(Mouse::path(start, target.centre()));
              });
    steps.add([&] { return mouse.idle() && dragAnswer == Qt::CopyAction; },
              [&] { mouse.release(); });
    steps.start(Timeout, mouse.releaseWhenIdle());

    QTRY_VERIFY_WITH_TIMEOUT(target.said(QStringLiteral("drop")), Timeout);
    QVERIFY(refusedDropsDuringTheDrag);
    QTRY_VERIFY_WITH_TIMEOUT(f->window.DragEnabled(), Timeout);
    QVERIFY(steps.done());

    // Only copy is allowed, though the target asks for a move where it can.
    QVERIFY2(!target.line(QStringLiteral("over")).isEmpty(), qPrintable(target.lines.join('\n')));
    for (const QString& line : target.lines)
        if (line.startsWith(QStringLiteral("over ")))
            QCOMPARE(line, QStringLiteral("over copy"));
    const QStringList drop = target.line(QStringLiteral("drop")).split(u' ');
    QCOMPARE(drop[1], QStringLiteral("copy"));
    // Both forms carry the link, the Unicode form first.
    const QStringList forms = drop.mid(2);
    const QString unicode = QStringLiteral("text/plain;charset=utf-8=") + hex(link);
    const QString eightBit = QStringLiteral("text/plain=") + hex(link);
    QVERIFY2(forms.contains(unicode) && forms.contains(eightBit), qPrintable(forms.join(u' ')));
    QVERIFY(forms.indexOf(unicode) < forms.indexOf(eightBit));
    // A web address also goes as a link, after the text forms, in the X targets of a browser's link
    // drag: no URI list, which text editors open as a document. Qt's X11 drag adds the X names of
    // text; Qt reads Mozilla's form as a URI list.
    QString offered =
        QStringLiteral("offered text/plain;charset=utf-8 text/plain UTF8_STRING STRING TEXT");
    if (!address.isEmpty()) {
        offered += QStringLiteral(" text/x-moz-url _NETSCAPE_URL");
        const QString mozUrl =
            QStringLiteral("text/uri-list=") + QString::fromLatin1(address.toHex());
        const QString netscapeUrl = QStringLiteral("_NETSCAPE_URL=") +
                                    QString::fromLatin1(address.toHex()) + hex(u'\n' + link);
        QVERIFY2(forms.contains(mozUrl) && forms.contains(netscapeUrl),
                 qPrintable(forms.join(u' ')));
    }
    QCOMPARE(target.line(QStringLiteral("offered")), offered);
    QVERIFY(!pressAloneDragged);
    QCOMPARE(f->window.txtDirectURL->text(), link);
}

void tst_dragdrop_x11::dragReleasedOverTheOwnWindowChangesNothing() {
    f->window.txtSourceURL->setText(QStringLiteral("kept"));
    f->window.txtDirectURL->setText(modMain::PictureURLPrefix() +
                                    QStringLiteral("anime/img/anime_1.jpg"));
    const QString direct = f->window.txtDirectURL->text();

    Steps steps;
    mouse.run(Mouse::moveTo(centreOf(f->window.lblTag[1]))
              << QStringLiteral("mousedown") << QStringLiteral("1"));
    steps.add([&] { return mouse.idle() && dragRuns(); },
              [&] {
                  followAnswers();
                  mouse.run(
                      Mouse::path(centreOf(f->window.lblTag[1]), centreOf(f->window.txtSourceURL))
                      << Mouse::moveTo(centreOf(f->window.lblTag[0])) << QStringLiteral("mouseup")
                      << QStringLiteral("1"));
              });
    steps.start(Timeout, mouse.releaseWhenIdle());

    QTRY_VERIFY_WITH_TIMEOUT(steps.done() && mouse.idle() && f->window.DragEnabled(), Timeout);
    QCOMPARE(dragAnswer, Qt::IgnoreAction);
    QCOMPARE(f->window.txtSourceURL->text(), QStringLiteral("kept"));
    QCOMPARE(f->window.txtDirectURL->text(), direct);
    QVERIFY(f->dialogs.order.isEmpty());
    for (QWidget* target :
         {static_cast<QWidget*>(&f->window), static_cast<QWidget*>(f->window.lblTag[0]),
          static_cast<QWidget*>(f->window.lblTag[1]),
          static_cast<QWidget*>(f->window.txtSourceURL)})
        QVERIFY(target->acceptDrops());
}

// Drags the direct link from its label onto the other program and lets go once it takes it.
void tst_dragdrop_x11::dragDirectLinkTo(const Peer& target) {
    dragDirectLinkTo(target.centre());
    QTRY_VERIFY_WITH_TIMEOUT(target.said(QStringLiteral("drop")), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle() && f->window.DragEnabled(), Timeout);
}

void tst_dragdrop_x11::dragDirectLinkTo(QPoint target) {
    QTRY_VERIFY_WITH_TIMEOUT(!f->window.findChild<QDrag*>(), Timeout);
    dragAnswer = Qt::IgnoreAction;
    const QPoint start = centreOf(f->window.lblTag[1]);
    Steps steps;
    mouse.run(Mouse::moveTo(start) << QStringLiteral("mousedown") << QStringLiteral("1"));
    steps.add([&] { return mouse.idle() && dragRuns(); },
              [&] {
                  followAnswers();
                  mouse.run(Mouse::path(start, target));
              });
    steps.add([&] { return mouse.idle() && dragAnswer == Qt::CopyAction; },
              [&] { mouse.release(); });
    steps.start(Timeout, mouse.releaseWhenIdle());
    QTRY_VERIFY_WITH_TIMEOUT(steps.done() && mouse.idle() && f->window.DragEnabled(), Timeout);
}

// pcmanfm stamps its requests for a drag's data in Unix seconds. Qt takes such a stamp for the X
// server's time, and the server refuses a claim of a selection with a time it has not reached.
void tst_dragdrop_x11::dragDirectLinkToAPartnerStampedInUnixSeconds() {
    Peer fileManager({QStringLiteral("target"), QStringLiteral("unix-seconds")});
    QTRY_VERIFY_WITH_TIMEOUT(fileManager.said(QStringLiteral("ready")), Timeout);
    dragDirectLinkTo(fileManager);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(fileManager.said(QStringLiteral("answered")), Timeout);
}

void tst_dragdrop_x11::dragOutKeepsItsDataAfterAPartnerStampedInUnixSeconds() {
    const QString link = modMain::PictureURLPrefix() + QStringLiteral("anime/img/anime_1.jpg");
    f->window.txtDirectURL->setText(link);
    dragDirectLinkToAPartnerStampedInUnixSeconds();
    if (QTest::currentTestFailed())
        return;
    // Any later receiver, such as a browser, gets the link.
    for (int drag = 0; drag < 2; ++drag) {
        Peer browser({QStringLiteral("target")});
        QTRY_VERIFY_WITH_TIMEOUT(browser.said(QStringLiteral("ready")), Timeout);
        dragDirectLinkTo(browser);
        if (QTest::currentTestFailed())
            return;
        const QString drop = browser.line(QStringLiteral("drop"));
        QVERIFY2(drop.contains(QStringLiteral("text/plain;charset=utf-8=") + hex(link)),
                 qPrintable(drop));
    }
}

// Clicks into the box and presses the keys there, as a person does.
void tst_dragdrop_x11::clickAndPressKeys(QWidget* box, const QStringList& keys) {
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
    mouse.run(Mouse::moveTo(box->mapToGlobal(box->rect().center()))
              << QStringLiteral("click") << QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle() && box->hasFocus(), Timeout);
    mouse.run(QStringList{QStringLiteral("key")} << keys);
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
}

// The clipboard and the selection that another program holds pass to the program when it copies
// or selects text, also after such a partner.
void tst_dragdrop_x11::copyAndSelectionAreOwnedAfterAPartnerStampedInUnixSeconds() {
    const QString link = modMain::PictureURLPrefix() + QStringLiteral("anime/img/anime_1.jpg");
    f->window.txtDirectURL->setText(link);
    f->window.txtSourceURL->setText(QStringLiteral("kept selected"));
    dragDirectLinkToAPartnerStampedInUnixSeconds();
    if (QTest::currentTestFailed())
        return;
    SelectionPartner editor;
    editor.own("CLIPBOARD");
    editor.own("PRIMARY");
    QVERIFY(!editor.ownedByTheProgram("CLIPBOARD") && !editor.ownedByTheProgram("PRIMARY"));

    // The click selects the whole link; Ctrl+C copies it, to the selection as well.
    clickAndPressKeys(f->window.txtDirectURL, {QStringLiteral("ctrl+c")});
    QTRY_VERIFY_WITH_TIMEOUT(editor.ownedByTheProgram("CLIPBOARD"), Timeout);
    QCOMPARE(editor.text("CLIPBOARD"), link);
    QVERIFY(editor.ownedByTheProgram("PRIMARY"));
    QCOMPARE(editor.text("PRIMARY"), link);

    editor.own("PRIMARY");
    clickAndPressKeys(f->window.txtSourceURL,
                      {QStringLiteral("End"), QStringLiteral("ctrl+shift+Left")});
    QTRY_COMPARE_WITH_TIMEOUT(f->window.txtSourceURL->selectedText(), QStringLiteral("selected"),
                              Timeout);
    QVERIFY(editor.ownedByTheProgram("PRIMARY"));
    QCOMPARE(editor.text("PRIMARY"), QStringLiteral("selected"));
}

// mousepad, as gedit, opens the address of an offered URI list as a document; it inserts a
// browser's link.
void tst_dragdrop_x11::directLinkDraggedIntoATextEditorIsInserted() {
    const QString link = modMain::PictureURLPrefix() + QStringLiteral("anime/img/anime_1.jpg");
    f->window.txtDirectURL->setText(link);
    QTemporaryDir home;
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(QStringLiteral("mousepad"), {QStringLiteral("--disable-server")});
    const auto end = qScopeGuard([&] {
        editor.kill();
        editor.waitForFinished();
    });
    // Away from the program's window, which stands in the middle of the screen.
    mouse.run({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
               QStringLiteral("--name"), QStringLiteral("Mousepad$"), QStringLiteral("windowmove"),
               QStringLiteral("700"), QStringLiteral("0"), QStringLiteral("getwindowgeometry"),
               QStringLiteral("--shell")});
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
    const QString geometry = QString::fromLatin1(mouse.process.readAllStandardOutput());
    QVERIFY2(geometry.contains(QStringLiteral("WIDTH=")), qPrintable(geometry));
    const auto value = [&](const QString& name) {
        return geometry.section(name + u'=', 1).section(u'\n', 0, 0).toInt();
    };
    // Its text view, below the menu.
    const QPoint view(700 + value(QStringLiteral("WIDTH")) / 2,
                      value(QStringLiteral("HEIGHT")) / 2);
    dragDirectLinkTo(view);
    if (QTest::currentTestFailed())
        return;
    // Its whole text, copied as a person copies it, and again as a person would when nothing
    // came of it: on a loaded machine the editor once let the first keys pass unanswered.
    SelectionPartner reader;
    reader.own("CLIPBOARD");
    const QDeadlineTimer deadline(Timeout);
    do {
        mouse.run({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                   QString::number(value(QStringLiteral("WINDOW"))), QStringLiteral("key"),
                   QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
    } while (!QTest::qWaitFor([&] { return !reader.owns("CLIPBOARD"); }, CopyAnswerMs) &&
             !deadline.hasExpired());
    QVERIFY(!reader.owns("CLIPBOARD"));
    QCOMPARE(reader.text("CLIPBOARD"), std::optional<QString>(link));
}

QTEST_MAIN(tst_dragdrop_x11)
#include "tst_dragdrop_x11.moc"
