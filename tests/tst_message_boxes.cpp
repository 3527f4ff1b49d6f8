// The boxes a person sees, through the real Qt dialogs on an X display with a window manager.
#include "Application.h"
#include "frmMain.h"
#include "gui/QtDialogBackend.h"
#include "libraries/Quillet/FailureReasons.h"
#include "support/XcbCalls.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What a box showed while it was open.
struct OpenBox {
    QWidget* parent = nullptr;
    QRect frame;
    int width = 0;
    int height = 0;
    QString caption;
    // Every label with text: its text and whether it is shown as plain text.
    QList<std::pair<QString, bool>> labels;
};

// A box stands over its owner when their centres are at most this far apart: the window
// manager's frame may round the centring of a box a few pixels off.
constexpr int CentreTolerance = 12;

// The window's frame as the X server has it.
QRect frameOf(const QWidget& window, bool* framed = nullptr) {
    return xcbFrameGeometry(qtXcbConnection(), static_cast<xcb_window_t>(window.winId()), framed);
}

bool isOverItsOwner(const QWidget& box) {
    const QWidget* owner = box.parentWidget();
    return owner &&
           (frameOf(box).center() - frameOf(*owner).center()).manhattanLength() <= CentreTolerance;
}

// Runs `open`, which shows a box and returns when it is closed; records the box once it is on
// the screen and closes it.
OpenBox whileOpen(const std::function<void()>& open) {
    OpenBox seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box))
            return;
        poll.stop();
        // The window manager places and decorates the box after it is mapped.
        if (!QTest::qWaitFor(
                [box] {
                    bool framed = false;
                    frameOf(*box, &framed);
                    return framed;
                },
                10000))
            qWarning("the window manager did not decorate the box");
        // A busy machine may see it placed more than once. It has come to rest once it stands
        // over its owner and is still there when the X server has passed on every change sent
        // before: a box that never gets there is recorded where it stands after the wait.
        const bool atRest = QTest::qWaitFor(
            [box] {
                if (!isOverItsOwner(*box))
                    return false;
                xcbRoundTrip(qtXcbConnection());
                QCoreApplication::processEvents();
                return isOverItsOwner(*box);
            },
            10000);
        if (!atRest)
            qWarning("the box did not come to rest over its owner");
        seen.parent = box->parentWidget();
        seen.frame = frameOf(*box);
        seen.width = box->width();
        seen.height = box->height();
        seen.caption = box->windowTitle();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                seen.labels.append({label->text(), label->textFormat() == Qt::PlainText});
        }
        box->done(QMessageBox::Cancel);
    });
    poll.start(20);
    open();
    return seen;
}

// A server's status line that a rich-text label would show as a link.
const QString Markup =
    QStringLiteral("HTTP/1.1 500 <a href='http://example.org/'>нажми</a> <b>!</b>");

} // namespace

class tst_message_boxes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyBoxIsPlainTextWideAndOverTheWindow_data();
    void everyBoxIsPlainTextWideAndOverTheWindow();

private:
    std::unique_ptr<frmMain> w;
    QtDialogBackend dialogs;
};

void tst_message_boxes::init() {
    w = std::make_unique<frmMain>();
    // Away from the middle of the screen, where a box without an owner would stand, and far enough
    // from its edge for the widest box to stand centred over it.
    w->move(300, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void tst_message_boxes::cleanup() {
    w.reset();
}

void tst_message_boxes::everyBoxIsPlainTextWideAndOverTheWindow_data() {
    QTest::addColumn<bool>("ownerGiven");
    QTest::addColumn<std::function<void(DialogBackend&, QWidget*)>>("show");
    QTest::addColumn<QStringList>("texts");
    using Show = std::function<void(DialogBackend&, QWidget*)>;
    const QString path = QStringLiteral("/tmp/<i>x</i>&amp;.jpg");
    const QString question =
        QStringLiteral("Файл успешно сохранён под именем \"%1\". Открыть?").arg(path);
    QTest::newRow("bad link, no owner given")
        << false << Show([](DialogBackend& d, QWidget* owner) {
               d.message(owner, Application::title(), QStringLiteral("Неверно указан URL!"),
                         DialogBackend::Icon::Critical, DialogBackend::Buttons::Ok);
           })
        << QStringList{QStringLiteral("Неверно указан URL!")};
    QTest::newRow("question with the path")
        << true << Show([question](DialogBackend& d, QWidget* owner) {
               d.message(owner, Application::title(), question, DialogBackend::Icon::Question,
                         DialogBackend::Buttons::OkCancel);
           })
        << QStringList{question};
    QTest::newRow("report with the server's text")
        << true << Show([](DialogBackend& d, QWidget* owner) {
               d.report(owner, Application::title(), QStringLiteral("Не удалось скачать файл."),
                        Markup);
           })
        << QStringList{QStringLiteral("Не удалось скачать файл."), Markup};
    const QString hostile = FailureReasons::ofStatus(
        404, QStringLiteral("HTTP/1.1 404 ") + QStringLiteral("Not Found ").repeated(9000));
    QTest::newRow("report of a status line of 90 000 characters")
        << true << Show([hostile](DialogBackend& d, QWidget* owner) {
               d.report(owner, Application::title(), QStringLiteral("Не удалось скачать файл."),
                        hostile);
           })
        << QStringList{QStringLiteral("Не удалось скачать файл."), hostile};
    QTest::newRow("about") << true << Show([](DialogBackend& d, QWidget* owner) {
        d.about(owner, {Application::title(), Application::version(), QString(),
                        QStringLiteral("Велиса")});
    }) << QStringList{};
}

void tst_message_boxes::everyBoxIsPlainTextWideAndOverTheWindow() {
    QFETCH(bool, ownerGiven);
    QFETCH(std::function<void(DialogBackend&, QWidget*)>, show);
    QFETCH(QStringList, texts);
    // Without an owner, as for text dropped from another program, which is then the active one.
    QProcess other;
    if (!ownerGiven) {
        other.start(QStringLiteral(DND_PEER), {QStringLiteral("target")});
        QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow(), 20000);
    }
    const OpenBox box = whileOpen([&] { show(dialogs, ownerGiven ? w.get() : nullptr); });
    other.kill();
    other.waitForFinished();

    QCOMPARE(box.parent, w.get());
    // The whole box, its button too, is on the screen.
    const QRect screen = w->screen()->availableGeometry();
    QVERIFY2(screen.contains(box.frame),
             qPrintable(QStringLiteral("a box of %1 x %2 px").arg(box.width).arg(box.height)));
    const QPoint offCentre = box.frame.center() - frameOf(*w).center();
    QVERIFY2(offCentre.manhattanLength() <= CentreTolerance,
             qPrintable(QStringLiteral("box %1,%2 px off the window's centre")
                            .arg(offCentre.x())
                            .arg(offCentre.y())));
    // The whole caption fits the title bar in a bold title font, beside the icon, the window
    // manager's three buttons and the gaps between them, each about a title bar square.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(box.caption);
    const int titleBar = box.frame.height() - box.height;
    QVERIFY2(box.width >= captionWidth + 5 * titleBar,
             qPrintable(QStringLiteral("%1 wide, %2 for the caption, title bar %3")
                            .arg(box.width)
                            .arg(captionWidth)
                            .arg(titleBar)));
    for (const auto& [text, plain] : box.labels)
        QVERIFY2(plain, qPrintable(text));
    // Each text shows whole, over as many lines as the box broke it into.
    QStringList shown;
    for (const auto& label : box.labels)
        shown << QString(label.first).remove(u'\n');
    for (const QString& text : texts)
        QVERIFY2(shown.contains(QString(text).remove(u'\n')), qPrintable(shown.join(u'|')));
}

QTEST_MAIN(tst_message_boxes)
#include "tst_message_boxes.moc"
