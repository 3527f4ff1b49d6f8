// Real drags between this program's window and another program on an X server, driven with
// xdotool as a person would drag with the mouse.
#include "frmMain.h"
#include "modMain.h"
#include "support/Steps.h"
#include "support/WindowFixture.h"

#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace {

constexpr int Timeout = 30000;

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
    // A path of a few steps, as a hand moves: the drag follows each motion.
    static QStringList path(QPoint from, QPoint to) {
        QStringList arguments;
        constexpr int steps = 5;
        for (int i = 1; i <= steps; ++i)
            arguments << moveTo(from + (to - from) * i / steps);
        return arguments;
    }

    QProcess process;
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
    void dragOutDeliversTheDirectLinkToAnotherProgram();
    void dragReleasedOverTheOwnWindowChangesNothing();

private:
    // The window's own drag runs while it refuses drops.
    bool dragRuns() const { return !f->window.DragEnabled(); }
    void followAnswers();

    std::unique_ptr<WindowFixture> f;
    // The last answer of a target to the window's own drag.
    Qt::DropAction dragAnswer = Qt::IgnoreAction;
    Mouse mouse;
};

void tst_dragdrop_x11::init() {
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->waitExposed());
    dragAnswer = Qt::IgnoreAction;
}

void tst_dragdrop_x11::cleanup() {
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
    // A test that failed half-way must not leave the button held for the next one.
    mouse.release();
    QTRY_VERIFY_WITH_TIMEOUT(mouse.idle(), Timeout);
    f.reset();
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
    // Released only once the source knows that the label takes the drop.
    steps.add([&] { return mouse.idle() && source.said(QStringLiteral("status copy")); },
              [&] { mouse.release(); });
    steps.start(Timeout, mouse.releaseWhenIdle());

    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("finished")), Timeout);
    QCOMPARE(source.line(QStringLiteral("finished")), QStringLiteral("finished copy"));
    QTRY_COMPARE_WITH_TIMEOUT(f->window.txtDirectURL->text(),
                              modMain::PictureURLPrefix() + "nature/sea/img/sea_5.jpg", Timeout);
    QCOMPARE(f->window.txtSourceURL->text(), link);
    QVERIFY(f->dialogs.order.isEmpty());
}

void tst_dragdrop_x11::dragOutDeliversTheDirectLinkToAnotherProgram() {
    const QString link = modMain::PictureURLPrefix() + QStringLiteral("anime/img/anime_Ё.jpg");
    f->window.txtDirectURL->setText(link);
    Peer target({QStringLiteral("target")});
    QTRY_VERIFY_WITH_TIMEOUT(target.said(QStringLiteral("ready")), Timeout);

    bool refusedDropsDuringTheDrag = false;
    Steps steps;
    mouse.run(Mouse::moveTo(centreOf(f->window.lblTag[1]))
              << QStringLiteral("mousedown") << QStringLiteral("1"));
    steps.add([&] { return mouse.idle() && dragRuns(); },
              [&] {
                  refusedDropsDuringTheDrag = !f->window.lblTag[0]->acceptDrops() &&
                                              !f->window.lblTag[1]->acceptDrops() &&
                                              !f->window.txtSourceURL->acceptDrops();
                  followAnswers();
                  mouse.run(Mouse::path(centreOf(f->window.lblTag[1]), target.centre()));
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

QTEST_MAIN(tst_dragdrop_x11)
#include "tst_dragdrop_x11.moc"
