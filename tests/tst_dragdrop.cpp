// Drops and presses on the window, with real drag and drop events delivered through the window
// as the platform delivers them.
#include "frmMain.h"
#include "gui/DropText.h"
#include "LinkConversion.h"
#include "platform/Platform.h"
#include "support/frmMainTestAccess.h"
#include "support/WindowFixture.h"

#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using Forms = QMap<QString, QByteArray>;

namespace {

// The keys of the two text forms. Drops are filled in under them, and the data of a started drag
// is read back under them.
const QString Unicode = DropText::UnicodeFormat;
const QString EightBit = DropText::AnsiFormat;

// The query is appended as it stands, without encoding, so the tests can compare the box's text
// with the same string.
QString newsletterLink(const QString& query) {
    return modMain::PageURLPrefix() + query;
}

// The map hands out its forms in key order, not in the order a row lists them. The caller owns the
// result and must keep it alive through drag(), because the events hold only a pointer to it.
std::unique_ptr<QMimeData> mimeData(const Forms& forms) {
    auto data = std::make_unique<QMimeData>();
    for (auto form = forms.begin(); form != forms.end(); ++form)
        data->setData(form.key(), form.value());
    return data;
}

// How the window answered a drag passing over a point and, if it took it there, the drop.
struct Answer {
    // The defaults describe a refusal. The drop's two fields keep them when the drag was refused
    // while passing over, as no drop is sent then.
    bool overAccepted = false;
    Qt::DropAction overAction = Qt::IgnoreAction;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// Enter, move and drop as Qt's platform layer sends them to the window: a move starts out with
// the answer to the enter, and only a move that was taken is followed by the drop.
Answer drag(frmMain& w, QPoint at, const QMimeData& data,
            Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
    // The events go to the native window rather than to a widget, so Qt itself finds the widget
    // under the point, as in a real drag. The handle exists only once the window has been created,
    // which init() ensures by waiting for it to be exposed.
    QWindow* window = w.windowHandle();
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // An accepted enter counts only if its action is among those offered: an answer of move to a
    // source that offers copy alone leaves the following move event unaccepted.
    if (enter.isAccepted() && (offered & enter.dropAction())) {
        move.setDropAction(enter.dropAction());
        move.accept();
    }
    QCoreApplication::sendEvent(window, &move);
    // The event holds an action even when it was refused, so the action is read only after
    // acceptance.
    Answer answer{move.isAccepted(), move.isAccepted() ? move.dropAction() : Qt::IgnoreAction};
    // The leave ends the refused drag, so that a test can send another one to the same window.
    if (!answer.overAccepted) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return answer;
    }
    // No button is held any more: letting go of it is what makes the drop.
    QDropEvent drop(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    answer.dropAccepted = drop.isAccepted();
    answer.dropAction = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return answer;
}

} // namespace

// Covers both directions. For incoming text, drag() plays the platform and reports the window's
// answers, and the tests compare them with the two boxes and the dialogs. For outgoing text, a
// mouse press is simulated and the QDrag left under the window is examined, while the event filter
// notes whether the window took drops when that drag was made.
class tst_dragdrop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drops_data();
    void drops();
    void everyAcceptingTargetTakesTheWholeText_data();
    void everyAcceptingTargetTakesTheWholeText();
    void refusedDrops_data();
    void refusedDrops();
    void dropsDuringADownloadAreConverted();
    void dragEnabledSwitchesAllFourTargets();
    void pressStartsADragOfTheDirectLink_data();
    void pressStartsADragOfTheDirectLink();
    void pressesThatStartNothing_data();
    void pressesThatStartNothing();

protected:
    // Only observes: the tests need a state that holds for a moment inside the press and is over
    // when the press returns.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A point of the window: the middle of a control, or "background" and "shpBack".
    QPoint pointOf(const QString& place) const;
    QWidget* control(const QString& name) const;

    std::unique_ptr<WindowFixture> f;
    int dragsStarted() const;
    // The window's drop acceptance when its drag was made.
    bool dropsTakenWhenDragMade = true;
};

void tst_dragdrop::init() {
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->waitExposed());
    // Installed after the window is complete, so the children made while building it are not
    // noted.
    f->window.installEventFilter(this);
    dropsTakenWhenDragMade = true;
}

void tst_dragdrop::cleanup() {
    // This has to come before the reset: f is already empty while the window is being destroyed,
    // and the filter reads the window through f.
    f->window.removeEventFilter(this);
    f.reset();
}

bool tst_dragdrop::eventFilter(QObject* watched, QEvent* event) {
    // A drag gets the window as its parent when it is made, before it starts.
    if (watched == &f->window && event->type() == QEvent::ChildAdded)
        dropsTakenWhenDragMade = f->window.DragEnabled();
    // The event is never consumed, so the window behaves as it would without the filter.
    return false;
}

int tst_dragdrop::dragsStarted() const {
    // Qt deletes a drag only once the event loop runs again.
    return int(f->window.findChildren<QDrag*>().size());
}

// The table is built on each call because every test has a new window. A name that is not in it
// makes at() throw, so background and shpBack must be handled before coming here.
QWidget* tst_dragdrop::control(const QString& name) const {
    const std::map<QString, QWidget*> controls{{"lblTag 0", f->window.lblTag[0]},
                                               {"lblTag 1", f->window.lblTag[1]},
                                               {"txtSourceURL", f->window.txtSourceURL},
                                               {"txtDirectURL", f->window.txtDirectURL},
                                               {"cmdDownloadSource", f->window.cmdDownloadSource},
                                               {"cmdDownloadDirect", f->window.cmdDownloadDirect}};
    return controls.at(name);
}

// Gives window coordinates for every place. The two places without a widget in the table have
// fixed points, which depend on the window's layout and must move with it.
QPoint tst_dragdrop::pointOf(const QString& place) const {
    if (place == QStringLiteral("background"))
        return {300, 70}; // below the boxes, right of the panel
    if (place == QStringLiteral("shpBack"))
        return {5, 5}; // on the panel, above the labels
    const QWidget* widget = control(place);
    return widget->mapTo(&f->window, widget->rect().center());
}

// The columns source and direct hold what the two boxes must show afterwards. The word before in
// them means that the box was left alone.
void tst_dragdrop::drops_data() {
    QTest::addColumn<Forms>("forms");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("messages");

    // The conversion takes the folder and the file name from the query: path=anime and img=1.jpg
    // become anime/img/anime_1.jpg after the picture prefix.
    const QString a = newsletterLink(QStringLiteral("path=anime&img=1.jpg"));
    const QString b = newsletterLink(QStringLiteral("path=cars&img=2.jpg"));
    const QString directA = modMain::PictureURLPrefix() + QStringLiteral("anime/img/anime_1.jpg");
    const QString directB = modMain::PictureURLPrefix() + QStringLiteral("cars/img/cars_2.jpg");
    // The two forms carry different links, so the result shows which one was read.
    QTest::newRow("both forms: the Unicode one is taken")
        << Forms{{Unicode, a.toUtf8()}, {EightBit, b.toUtf8()}} << a << directA << true
        << QStringList();
    QTest::newRow("8-bit form only")
        << Forms{{EightBit, b.toUtf8()}} << b << directB << true << QStringList();
    QTest::newRow("neither form: files and an image")
        << Forms{{"text/uri-list", "file:///tmp/a.jpg\r\n"}, {"image/png", "\x89PNG"}} << "before"
        << "direct before" << false << QStringList();
    // The length is given because the NUL is the first character: without it the byte array would
    // be empty.
    QTest::newRow("text after a NUL is left out")
        << Forms{{Unicode, a.toUtf8() + QByteArray("\0junk", 5)}} << a << directA << true
        << QStringList();
    // Empty text is still a text: the drop is taken and the source box emptied, but nothing is
    // converted and no message shown.
    QTest::newRow("empty text empties the box only") << Forms{{Unicode, QByteArray()}} << ""
                                                     << "direct before" << true << QStringList();
    // The drop counts as taken even though the conversion fails. The text stays with its blanks,
    // and the direct link is emptied so that it cannot belong to an earlier source.
    QTest::newRow("not a newsletter link") << Forms{{Unicode, "  not a link "}} << "  not a link "
                                           << "" << true << QStringList{"Неверно указан URL!"};
    // A box takes 65 536 characters; a longer text is refused whole, not cut.
    const QString longest = a.left(a.size() - 4) + QString(65536 - a.size(), u'1') + ".jpg";
    // The link is stretched with digits before its .jpg to exactly 65,536 characters. The expected
    // direct link repeats everything that follows img= in it, which shows that nothing was cut.
    QTest::newRow("as long as a box takes") << Forms{{Unicode, longest.toUtf8()}} << longest
                                            << modMain::PictureURLPrefix() + "anime/img/anime_" +
                                                   longest.mid(longest.indexOf("img=") + 4)
                                            << true << QStringList();
    // One character more makes 65,537: the drop is refused, both boxes keep their text and the
    // message names the count.
    QTest::newRow("a character longer")
        << Forms{{Unicode, (longest + u'x').toUtf8()}} << "before"
        << "direct before" << false
        << QStringList{"Текст слишком длинный (символов: 65\u00A0537). В поле помещается не больше "
                       "65\u00A0536 символов."};
    // The same limit holds for the 8-bit form; each of these bytes is one character, so the
    // message counts 8,000,000.
    QTest::newRow("8 000 000 bytes of the 8-bit form")
        << Forms{{EightBit, QByteArray(8'000'000, 'a')}} << "before"
        << "direct before" << false
        << QStringList{"Текст слишком длинный (символов: 8\u00A0000\u00A0000). В поле помещается "
                       "не больше 65\u00A0536 символов."};
}

void tst_dragdrop::drops() {
    QFETCH(Forms, forms);
    QFETCH(QString, source);
    QFETCH(QString, direct);
    QFETCH(bool, taken);
    QFETCH(QStringList, messages);
    // Two different marks, so that a box left alone can be told from one that was emptied or
    // filled from the other.
    f->window.txtSourceURL->setText(QStringLiteral("before"));
    f->window.txtDirectURL->setText(QStringLiteral("direct before"));

    // The temporary mime data lives until the end of this statement, which covers the whole drag.
    const Answer answer = drag(f->window, pointOf(QStringLiteral("lblTag 0")), *mimeData(forms));
    // The data is looked at only on the drop: passing over, the label takes anything.
    QVERIFY(answer.overAccepted);
    QCOMPARE(answer.overAction, Qt::CopyAction);
    QCOMPARE(answer.dropAccepted, taken);
    QCOMPARE(answer.dropAction, taken ? Qt::CopyAction : Qt::IgnoreAction);
    QCOMPARE(f->window.txtSourceURL->text(), source);
    QCOMPARE(f->window.txtDirectURL->text(), direct);
    QStringList shown;
    for (const ScriptedDialogs::Message& message : f->dialogs.messages)
        shown << message.text;
    QCOMPARE(shown, messages);
}

// Each row offers copy, alone or with other actions, since a source without copy is refused.
void tst_dragdrop::everyAcceptingTargetTakesTheWholeText_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::newRow("background") << "background" << Qt::DropActions(Qt::CopyAction);
    QTest::newRow("shpBack") << "shpBack" << (Qt::CopyAction | Qt::MoveAction);
    QTest::newRow("lblTag 0") << "lblTag 0" << (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    QTest::newRow("lblTag 1") << "lblTag 1" << (Qt::CopyAction | Qt::LinkAction);
    QTest::newRow("txtSourceURL") << "txtSourceURL" << (Qt::CopyAction | Qt::MoveAction);
}

void tst_dragdrop::everyAcceptingTargetTakesTheWholeText() {
    QFETCH(QString, place);
    QFETCH(Qt::DropActions, offered);
    // A caret and a selection in the middle of the box, where a line edit would insert.
    f->window.txtSourceURL->setText(QStringLiteral("old text that is replaced"));
    f->window.txtSourceURL->setSelection(4, 5);
    // The path has two levels: the whole of it goes into the direct link, but only its last
    // folder, sea, becomes the prefix of the file name.
    const QString link = newsletterLink(QStringLiteral("path=nature/sea&img=5.jpg"));

    const Answer answer =
        drag(f->window, pointOf(place), *mimeData({{Unicode, link.toUtf8()}}), offered);
    // Whatever the source offers, the answer is copy.
    QCOMPARE(answer.overAction, Qt::CopyAction);
    QVERIFY(answer.dropAccepted);
    QCOMPARE(answer.dropAction, Qt::CopyAction);
    QCOMPARE(f->window.txtSourceURL->text(), link);
    QCOMPARE(f->window.txtDirectURL->text(),
             modMain::PictureURLPrefix() + "nature/sea/img/sea_5.jpg");
    QVERIFY(f->dialogs.order.isEmpty());
}

// Two reasons for a refusal: a place that takes no drops at all, and a source that does not offer
// copy to a place that otherwise would.
void tst_dragdrop::refusedDrops_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<Qt::DropActions>("offered");
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("txtDirectURL") << "txtDirectURL" << copyOrMove;
    QTest::newRow("cmdDownloadSource") << "cmdDownloadSource" << copyOrMove;
    QTest::newRow("cmdDownloadDirect") << "cmdDownloadDirect" << copyOrMove;
    // Answered with anything but copy, the source would delete what was dragged.
    QTest::newRow("a source that allows no copy, on a label")
        << "lblTag 0" << (Qt::MoveAction | Qt::LinkAction);
    QTest::newRow("a source that allows no copy, on txtSourceURL")
        << "txtSourceURL" << Qt::DropActions(Qt::MoveAction);
}

void tst_dragdrop::refusedDrops() {
    QFETCH(QString, place);
    QFETCH(Qt::DropActions, offered);
    f->window.txtSourceURL->setText(QStringLiteral("kept"));
    f->window.txtDirectURL->setText(QStringLiteral("kept too"));
    const QString link = newsletterLink(QStringLiteral("path=anime&img=1.jpg"));
    // As drag() sends no drop after a refused move, the boxes can change here only if passing over
    // already wrote to them.
    const Answer answer =
        drag(f->window, pointOf(place), *mimeData({{Unicode, link.toUtf8()}}), offered);
    // Refused while passing over, so the platform shows its no-drop and sends no drop.
    QVERIFY(!answer.overAccepted);
    QCOMPARE(answer.overAction, Qt::IgnoreAction);
    QCOMPARE(f->window.txtSourceURL->text(), QStringLiteral("kept"));
    QCOMPARE(f->window.txtDirectURL->text(), QStringLiteral("kept too"));
}

void tst_dragdrop::dropsDuringADownloadAreConverted() {
    // Puts the window into its busy state without any transfer, so the drops meet a state that
    // does not end by itself.
    frmMainTestAccess::setBusy(f->window, true);
    for (const QString& place : {QStringLiteral("background"), QStringLiteral("lblTag 1")}) {
        // The folder is the first letter of the place, b and then l, so the second drop has to
        // replace the first one's link: b/img/b_7.jpg becomes l/img/l_7.jpg.
        const QString link = newsletterLink(QStringLiteral("path=") + place.at(0) + "&img=7.jpg");
        const Answer answer =
            drag(f->window, pointOf(place), *mimeData({{EightBit, link.toUtf8()}}));
        QCOMPARE(answer.dropAction, Qt::CopyAction);
        QCOMPARE(f->window.txtSourceURL->text(), link);
        QCOMPARE(f->window.txtDirectURL->text(),
                 modMain::PictureURLPrefix() + place.at(0) + "/img/" + place.at(0) + "_7.jpg");
    }
    QVERIFY(f->window.DragEnabled());
    // Converting a drop must not end the busy look while the download it belongs to would still be
    // running.
    QVERIFY(f->looksBusy());
    frmMainTestAccess::setBusy(f->window, false);
}

void tst_dragdrop::dragEnabledSwitchesAllFourTargets() {
    const QStringList targets{"background", "shpBack", "lblTag 0", "lblTag 1", "txtSourceURL"};
    // This is no newsletter link, which does not matter here: a drop is taken whether or not its
    // text can be converted.
    const auto mime = mimeData({{Unicode, "text"}});
    QVERIFY(f->window.DragEnabled()); // switched on by loading the window

    f->window.setDragEnabled(false);
    QVERIFY(!f->window.DragEnabled());
    for (const QString& place : targets)
        QVERIFY2(!drag(f->window, pointOf(place), *mime).overAccepted, qPrintable(place));
    // The refused drags have left no text behind.
    QCOMPARE(f->window.txtSourceURL->text(), QString());

    f->window.setDragEnabled(true);
    QVERIFY(f->window.DragEnabled());
    for (const QString& place : targets)
        QVERIFY2(drag(f->window, pointOf(place), *mime).dropAccepted, qPrintable(place));

    // Reading tells the window's own acceptance only.
    f->window.lblTag[0]->setAcceptDrops(false);
    // The label's own switch is off and the answer is still yes; below, the label's is on and the
    // window's off, and the answer is no. So the getter cannot serve to find out whether every
    // target is in step.
    QVERIFY(f->window.DragEnabled());
    f->window.setAcceptDrops(false);
    f->window.lblTag[0]->setAcceptDrops(true);
    QVERIFY(!f->window.DragEnabled());
}

// The column linkForms tells whether the text counts as a web address, and so whether link forms
// go with it.
void tst_dragdrop::pressStartsADragOfTheDirectLink_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<bool>("linkForms");
    // The letter outside ASCII makes the encodings differ: it is two bytes in UTF-8, so a wrong
    // encoding of either form would show.
    const QString link = modMain::PictureURLPrefix() + QStringLiteral("anime/img/anime_Ё.jpg");
    QTest::newRow("background, left")
        << "background" << Qt::LeftButton << Qt::KeyboardModifiers() << link << true;
    QTest::newRow("shpBack, right")
        << "shpBack" << Qt::RightButton << Qt::KeyboardModifiers() << link << true;
    QTest::newRow("lblTag 0, middle")
        << "lblTag 0" << Qt::MiddleButton << Qt::KeyboardModifiers() << link << true;
    QTest::newRow("lblTag 1, Ctrl+Shift+left")
        << "lblTag 1" << Qt::LeftButton << (Qt::ControlModifier | Qt::ShiftModifier) << link
        << true;
    // Even an empty direct link starts a drag, carrying the two text forms, both empty.
    QTest::newRow("empty direct link")
        << "lblTag 1" << Qt::LeftButton << Qt::KeyboardModifiers() << "" << false;
    QTest::newRow("text that is no web address")
        << "background" << Qt::LeftButton << Qt::KeyboardModifiers() << "ftp://img.example/a.jpg"
        << false;
}

void tst_dragdrop::pressStartsADragOfTheDirectLink() {
    QFETCH(QString, place);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, direct);
    QFETCH(bool, linkForms);
    f->window.txtDirectURL->setText(direct);

    // Offscreen, the drag ends at once, as one dropped nowhere.
    QWidget* target = place.startsWith(QStringLiteral("lblTag")) ? control(place) : &f->window;
    // The labels are pressed themselves, while the background and shpBack are pressed through the
    // window. The point is converted from the window's coordinates to those of the pressed widget.
    QTest::mousePress(target, button, modifiers, target->mapFrom(&f->window, pointOf(place)));
    QCOMPARE(dragsStarted(), 1);
    // The window stops taking drops before it makes the drag, so its own link cannot land on it,
    // and takes them again once the drag is over, as the next check shows.
    QVERIFY(!dropsTakenWhenDragMade);
    QVERIFY(f->window.DragEnabled());
    const QDrag* started = f->window.findChild<QDrag*>();
    QVERIFY(started);
    // Only copy is offered, so the receiving program cannot ask for a move.
    QCOMPARE(started->supportedActions(), Qt::DropActions(Qt::CopyAction));
    QCOMPARE(started->mimeData()->data(Unicode), direct.toUtf8());
#ifdef Q_OS_WIN
    // The 8-bit form is in the ANSI code page, which has Ё as 0xA8 where it is 1251 (Cyrillic).
    if (GetACP() == 1251)
        QCOMPARE(started->mimeData()->data(EightBit), direct.toUtf8().replace("\xD0\x81", "\xA8"));
#else
    QCOMPARE(started->mimeData()->data(EightBit), direct.toUtf8());
#endif
    // A web address also goes as a link, after the text forms; where browsers offer no URI list,
    // the drag holds one without offering it.
    QStringList forms{Unicode, EightBit};
    // The expected list is built from the same linkForms() that supplies the data. Each form's
    // data is checked, but only an offered one is added to the list.
    for (const DropText::Form& form : DropText::linkForms(direct)) {
        if (form.format != DropText::UriListFormat || ThisSystem::offersLinksAsUriList())
            forms << form.format;
        QCOMPARE(started->mimeData()->data(form.format), form.data);
    }
    // Compared as a list, so the order counts: receivers often take the first format they
    // understand.
    QCOMPARE(started->mimeData()->formats(), forms);
    // A web address has the two text forms and two link forms, and a fifth where the URI list is
    // offered; other text has two.
    QCOMPARE(forms.size(), linkForms ? 4 + int(ThisSystem::offersLinksAsUriList()) : 2);
    QTest::mouseRelease(target, button, modifiers, target->mapFrom(&f->window, pointOf(place)));
    // The release must not start a second drag; the first one is still counted because no event
    // loop has run since.
    QCOMPARE(dragsStarted(), 1);
    QVERIFY(f->dialogs.order.isEmpty());
}

void tst_dragdrop::pressesThatStartNothing_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("busy");
    // Four controls with three buttons each make twelve rows: a press on a box or a button belongs
    // to that control. The two rows after the loop use places that do start a drag, but not while
    // the window is busy.
    for (const char* place :
         {"txtSourceURL", "txtDirectURL", "cmdDownloadSource", "cmdDownloadDirect"}) {
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::addRow("%s, button %d", place, int(button)) << place << button << false;
    }
    QTest::newRow("background while busy") << "background" << Qt::LeftButton << true;
    QTest::newRow("lblTag 0 while busy") << "lblTag 0" << Qt::RightButton << true;
}

void tst_dragdrop::pressesThatStartNothing() {
    QFETCH(QString, place);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, busy);
    // Such a link does start a drag from the background when the window is idle, so its absence
    // here comes from the place or from the busy state.
    f->window.txtDirectURL->setText(modMain::PictureURLPrefix() +
                                    QStringLiteral("anime/img/anime_1.jpg"));
    frmMainTestAccess::setBusy(f->window, busy);
    QWidget* target = place == QStringLiteral("background") ? &f->window : control(place);
    QTest::mouseClick(target, button, {}, target->mapFrom(&f->window, pointOf(place)));
    QCOMPARE(dragsStarted(), 0);
    // Since no drag was made, drop acceptance must not have been left switched off either.
    QVERIFY(f->window.DragEnabled());
    frmMainTestAccess::setBusy(f->window, false);
}

QTEST_MAIN(tst_dragdrop)
#include "tst_dragdrop.moc"
