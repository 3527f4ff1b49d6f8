/*
 * Drives the main window with key presses, the clipboard, its context menu and accessibility
 * queries, and checks what its boxes and messages show afterwards. Tests that need focus, typing
 * or messages take a shown window from showWindow(), whose scripted dialogs keep the messages for
 * reading. Tests that only look at the controls build a bare frmMain, and the one about program
 * start goes through modMain::Main(). The development-run variable and the application icon belong
 * to the whole process, so they are reset around or before the tests that depend on them.
 */
#include "frmMain.h"
#include "LinkConversion.h"
#include "modMain.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. A helper has to stay out of the slots section, or it
// could be taken for a test.
class tst_window : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startState();
    void controlGeometry_data();
    void controlGeometry();
    void screenReadersHearWhatEachControlIs_data();
    void screenReadersHearWhatEachControlIs();
    void tabOrderSelectsWholeText();
    void pasteUpToTheBoxLimit_data();
    void pasteUpToTheBoxLimit();
    void typingStopsAtTheBoxLimit_data();
    void typingStopsAtTheBoxLimit();
    void enterConverts();
    void onlyPlainEnterInTheSourceBoxConverts_data();
    void onlyPlainEnterInTheSourceBoxConverts();
    void failedConversionEmptiesTheDirectLink();
    void developmentRunStartsWithTheSampleAndNoIcon();
    void mainGivesEveryWindowTheIcon();
    void theIconShowsItsPictures_data();
    void theIconShowsItsPictures();

private:
    // The caller owns the fixture, and the window lives inside it: a frmMain pointer taken from it
    // is valid only as long as the returned pointer is kept.
    std::unique_ptr<WindowFixture> showWindow();
};

// Runs before each data row as well as before each plain test, so a value inherited from the
// environment cannot change the start state.
void tst_window::init() {
    qunsetenv("VEXMOR_DEVELOPMENT_RUN");
}

// Qt Test calls this even when a check has failed and left the test early, so the variable set by
// the development-run test does not reach the next one.
void tst_window::cleanup() {
    qunsetenv("VEXMOR_DEVELOPMENT_RUN");
}

std::unique_ptr<WindowFixture> tst_window::showWindow() {
    // A window that stays inactive gives a warning, not a failure: QVERIFY returns without a value
    // and cannot stand in a function that returns one. Tests that depend on the keyboard focus
    // then fail at their own checks.
    auto shown = std::make_unique<WindowFixture>();
    if (!shown->waitActive())
        qWarning("window did not become active");
    return shown;
}

void tst_window::startState() {
    const auto f = showWindow();
    frmMain* w = &f->window;
    QCOMPARE(w->windowTitle(), QStringLiteral("Vexmor link parser"));
    QCOMPARE(w->size(), QSize(457, 77));
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->txtSourceURL->text().isEmpty());
    QVERIFY(w->txtDirectURL->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), w->txtSourceURL);
    // The attribute is set when a window is given an icon of its own, so this tells it from an
    // icon inherited from the application.
    QVERIFY(w->testAttribute(Qt::WA_SetWindowIcon));
    QCOMPARE(w->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(w->font().pointSize(), 9);

    const QPoint screenCentre = w->screen()->availableGeometry().center();
    // geometry() leaves out the window frame, so it is the client area that has to be centred. The
    // available area of the screen leaves out panels and docks. One pixel, across and down
    // together, is allowed for the rounding of whole-number centres.
    const QPoint windowCentre = w->geometry().center();
    QVERIFY2((screenCentre - windowCentre).manhattanLength() <= 1,
             qPrintable(QStringLiteral("window centre %1,%2 screen centre %3,%4")
                            .arg(windowCentre.x())
                            .arg(windowCentre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
}

void tst_window::controlGeometry_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("txtSourceURL") << "txtSourceURL" << QRect(120, 12, 297, 21) << "";
    QTest::newRow("cmdDownloadSource") << "cmdDownloadSource" << QRect(420, 12, 25, 21) << "...";
    QTest::newRow("txtDirectURL") << "txtDirectURL" << QRect(120, 40, 297, 21) << "";
    QTest::newRow("cmdDownloadDirect") << "cmdDownloadDirect" << QRect(420, 40, 25, 21) << "...";
    QTest::newRow("lblTag 0") << "lblTag0" << QRect(12, 16, 98, 14) << "URL из рассылки:";
    QTest::newRow("lblTag 1") << "lblTag1" << QRect(12, 44, 73, 14) << "Прямой URL:";
}

void tst_window::controlGeometry() {
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    // The window is never shown here: positions and captions have to be right as soon as it is
    // constructed.
    frmMain w;
    const std::map<QString, QWidget*> controls{
        {"txtSourceURL", w.txtSourceURL}, {"cmdDownloadSource", w.cmdDownloadSource},
        {"txtDirectURL", w.txtDirectURL}, {"cmdDownloadDirect", w.cmdDownloadDirect},
        {"lblTag0", w.lblTag[0]},         {"lblTag1", w.lblTag[1]}};
    // at() throws for a name missing from the map, so a mistyped row fails instead of testing a
    // null widget.
    QWidget* widget = controls.at(control);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A caption may grow for a wider font, but never past the panel's edge at x = 137.
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->height(), geometry.height());
        QVERIFY(label->width() >= geometry.width());
        // right() is the last pixel inside the label, x + width - 1. A label at x = 12 and 98 wide
        // ends at 109, and it may grow to 125, where it ends at 136.
        QVERIFY(label->geometry().right() < 137);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else {
        // Boxes and buttons, unlike captions, keep their exact size whatever the font. The text is
        // read as a property because the two classes share no base class that has text().
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->property("text").toString(), text);
    }
}

void tst_window::screenReadersHearWhatEachControlIs_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("txtSourceURL") << "txtSourceURL"
                                  << "URL из рассылки:";
    QTest::newRow("cmdDownloadSource") << "cmdDownloadSource"
                                       << "Скачать по ссылке из рассылки…";
    QTest::newRow("txtDirectURL") << "txtDirectURL"
                                  << "Прямой URL:";
    QTest::newRow("cmdDownloadDirect") << "cmdDownloadDirect"
                                       << "Скачать по прямой ссылке…";
}

void tst_window::screenReadersHearWhatEachControlIs() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    frmMain w;
    const std::map<QString, QWidget*> controls{{"txtSourceURL", w.txtSourceURL},
                                               {"cmdDownloadSource", w.cmdDownloadSource},
                                               {"txtDirectURL", w.txtDirectURL},
                                               {"cmdDownloadDirect", w.cmdDownloadDirect}};
    QWidget* widget = controls.at(control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    // This is the name that assistive technology gets, so for a box it has to equal the caption
    // beside it, colon included.
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        // The caption must also be tied to its own box, the first to the source box and the second
        // to the direct one; swapped buddies would fail here.
        QCOMPARE(w.lblTag[box == w.txtSourceURL ? 0 : 1]->buddy(), box);
    } else {
        // A button says what follows a press, in other words than its name.
        const QString description = accessible->text(QAccessible::Description);
        QVERIFY(!description.isEmpty());
        // The name's last character, an ellipsis, is dropped before the search, so a description
        // that repeats the name without the ellipsis is caught too.
        QVERIFY2(!description.contains(name.chopped(1)), qPrintable(description));
    }
    // No control has a tooltip.
    for (QWidget* any : w.findChildren<QWidget*>())
        QVERIFY2(any->toolTip().isEmpty(), qPrintable(any->objectName() + any->toolTip()));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    QCOMPARE(window->role(), QAccessible::Window);
    QVERIFY(!window->text(QAccessible::Description).isEmpty());
}

void tst_window::tabOrderSelectsWholeText() {
    const auto f = showWindow();
    frmMain* w = &f->window;
    // Both boxes need some text: in an empty box the selection check below would hold even if
    // nothing were selected.
    w->txtSourceURL->setText(QStringLiteral("source"));
    w->txtDirectURL->setText(QStringLiteral("direct"));
    // The focus starts in the source box, so four Tabs pass through the other three controls and
    // come back to it.
    const QList<QWidget*> expected{w->cmdDownloadSource, w->txtDirectURL, w->cmdDownloadDirect,
                                   w->txtSourceURL};
    for (QWidget* next : expected) {
        // The key goes to whatever has the focus now, as a real key press would, so each step
        // starts where the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        if (auto* box = qobject_cast<QLineEdit*>(next))
            QCOMPARE(box->selectedText(), box->text());
    }
}

// The limit is 65536 characters in the box after the paste, not in the pasted text alone. With
// "abc" kept, 65534 more make 65537 and are refused; with "abc" selected, it is replaced and 65536
// fit.
void tst_window::pasteUpToTheBoxLimit_data() {
    QTest::addColumn<QString>("way"); // "Ctrl+V", "Shift+Insert" or the box's "menu"
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("replacesAll"); // the box's text selected, else the caret at its end
    QTest::addColumn<int>("pasted");       // characters
    QTest::addColumn<QString>("last");     // the pasted text's last character
    QTest::addColumn<QString>("message");  // empty: taken whole
    const QString tooLong = QStringLiteral(
        "Текст слишком длинный (символов: 65\u00A0537). В поле помещается не больше 65\u00A0536 "
        "символов.");
    QTest::newRow("as long as the box takes") << "Ctrl+V"
                                              << "" << false << 65536 << QStringLiteral("a") << "";
    QTest::newRow("a character longer") << "Ctrl+V"
                                        << "" << false << 65537 << QStringLiteral("a") << tooLong;
    QTest::newRow("Shift+Insert, a character longer")
        << "Shift+Insert"
        << "" << false << 65537 << QStringLiteral("a") << tooLong;
    QTest::newRow("menu, as long as the box takes")
        << "menu"
        << "" << false << 65536 << QStringLiteral("a") << "";
    QTest::newRow("menu, a character longer")
        << "menu"
        << "" << false << 65537 << QStringLiteral("a") << tooLong;
    QTest::newRow("over the whole text") << "Ctrl+V"
                                         << "abc" << true << 65536 << QStringLiteral("a") << "";
    QTest::newRow("after the text") << "Ctrl+V"
                                    << "abc" << false << 65534 << QStringLiteral("a") << tooLong;
    // An emoji is one character, though two units of UTF-16.
    QTest::newRow("an emoji last, as long as the box takes")
        << "Ctrl+V"
        << "" << false << 65536 << QStringLiteral("\U0001F600") << "";
    QTest::newRow("an emoji last, a character longer")
        << "Ctrl+V"
        << "" << false << 65537 << QStringLiteral("\U0001F600") << tooLong;
    // Far past the limit, the selected text has to survive the refusal, and the message groups the
    // digits of a longer number.
    QTest::newRow("8 000 000 characters")
        << "Ctrl+V"
        << "kept" << true << 8'000'000 << QStringLiteral("a")
        << QStringLiteral("Текст слишком длинный (символов: 8\u00A0000\u00A0000). В поле "
                          "помещается не больше 65\u00A0536 символов.");
}

void tst_window::pasteUpToTheBoxLimit() {
    QFETCH(QString, way);
    QFETCH(QString, before);
    QFETCH(bool, replacesAll);
    QFETCH(int, pasted);
    QFETCH(QString, last);
    QFETCH(QString, message);
    const auto f = showWindow();
    QLineEdit* box = f->window.txtSourceURL;
    box->setText(before);
    if (replacesAll)
        box->selectAll();
    else
        box->end(false);
    // The prefix has 17 characters and the last one is added apart, so pasted - 18 letters fill
    // the rest: for 65537 that is 17 + 65519 + 1. An emoji as the last character still counts as
    // one here, though it adds two to the string's size().
    const QString url = QStringLiteral("http://h.example/") + QString(pasted - 18, u'a') + last;
    QApplication::clipboard()->setText(url);

    if (way == QStringLiteral("menu")) {
        const QPoint at = box->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
        // sendEvent() returns with the menu still open, so it can be looked up as a child of the
        // box straight away.
        QApplication::sendEvent(box, &request);
        auto* menu = box->findChild<QMenu*>();
        QVERIFY(menu);
        // The menu entry is found by the shortcut written after a tab in its text, because its
        // label depends on the language. If no entry matched, nothing would be pasted and the
        // checks below would fail in both the accepted and the refused rows.
        const QString pasteKeys =
            u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (action->text().endsWith(pasteKeys))
                action->trigger();
        }
        menu->close();
    } else {
        QTest::keySequence(box, way == QStringLiteral("Ctrl+V")
                                    ? QKeySequence(Qt::CTRL | Qt::Key_V)
                                    : QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    }

    QStringList shown;
    for (const ScriptedDialogs::Message& shownMessage : f->dialogs.messages)
        shown << shownMessage.text;
    // Whole lists are compared, so a second message for the same paste fails as much as a missing
    // one.
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    // A refused paste leaves the text as it was, selection or not; nothing is cut to fit.
    QCOMPARE(box->text(), message.isEmpty() ? (replacesAll ? QString() : before) + url : before);
}

void tst_window::enterConverts() {
    const auto f = showWindow();
    frmMain* w = &f->window;
    // The last part of the path is used again in the file name: "nature/sea" with "5.jpg" gives
    // "nature/sea/img/sea_5.jpg".
    const QString link = modMain::PageURLPrefix() + QStringLiteral("path=nature/sea&img=5.jpg");
    QTest::keyClicks(w->txtSourceURL, link);
    QTest::keyClick(w->txtSourceURL, Qt::Key_Return);
    QCOMPARE(w->txtDirectURL->text(), modMain::PictureURLPrefix() + "nature/sea/img/sea_5.jpg");
    QCOMPARE(w->txtSourceURL->text(), link);
    QVERIFY(f->dialogs.messages.isEmpty());
}

void tst_window::typingStopsAtTheBoxLimit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("taken");
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("a character short of the limit") << QString(65535, u'a') << true;
    QTest::newRow("at the limit") << QString(65536, u'a') << false;
    // Its two units of UTF-16 make one character.
    QTest::newRow("an emoji among them, a character short") << QString(65534, u'a') + emoji << true;
    QTest::newRow("an emoji among them, at the limit") << QString(65535, u'a') + emoji << false;
}

void tst_window::typingStopsAtTheBoxLimit() {
    QFETCH(QString, before);
    QFETCH(bool, taken);
    const auto f = showWindow();
    QLineEdit* box = f->window.txtSourceURL;
    box->setText(before);
    box->setFocus();
    box->end(false);
    QTest::keyClick(box, Qt::Key_B);
    QCOMPARE(box->text(), taken ? before + u'b' : before);
    // A letter typed past the limit is dropped without a word, while a paste that is too long
    // brings up a message.
    QVERIFY(f->dialogs.order.isEmpty());
}

void tst_window::onlyPlainEnterInTheSourceBoxConverts_data() {
    QTest::addColumn<bool>("inDirectBox");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Shift+Enter") << false << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Enter") << false << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+Enter") << false << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Enter in the direct box") << true << Qt::KeyboardModifiers();
}

void tst_window::onlyPlainEnterInTheSourceBoxConverts() {
    QFETCH(bool, inDirectBox);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    const auto f = showWindow();
    frmMain* w = &f->window;
    // The link is one that converts, so a conversion started by the wrong key would fill the
    // direct box and be noticed.
    w->txtSourceURL->setText(modMain::PageURLPrefix() + QStringLiteral("path=anime&img=321.jpg"));
    QLineEdit* box = inDirectBox ? w->txtDirectURL : w->txtSourceURL;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return, modifiers);
    QVERIFY(w->txtDirectURL->text().isEmpty());
    QVERIFY(f->dialogs.messages.isEmpty());
}

void tst_window::failedConversionEmptiesTheDirectLink() {
    const auto f = showWindow();
    frmMain* w = &f->window;
    // A good link comes first to fill the direct box; otherwise its being empty after the bad link
    // would prove nothing.
    w->txtSourceURL->setText(modMain::PageURLPrefix() + QStringLiteral("path=anime&img=321.jpg"));
    QTest::keyClick(w->txtSourceURL, Qt::Key_Return);
    QVERIFY(!w->txtDirectURL->text().isEmpty());

    w->txtSourceURL->setText(QStringLiteral("not a link"));
    QTest::keyClick(w->txtSourceURL, Qt::Key_Return);
    QVERIFY(w->txtDirectURL->text().isEmpty());
    QCOMPARE(f->dialogs.messages.size(), 1);
    QCOMPARE(f->dialogs.messages[0].text, QStringLiteral("Неверно указан URL!"));

    // Enter in the empty box is a refused link too.
    w->txtSourceURL->clear();
    QTest::keyClick(w->txtSourceURL, Qt::Key_Return);
    // The messages add up over the whole test, so the count grows by one with each refusal.
    QCOMPARE(f->dialogs.messages.size(), 2);

    // The category stands twice in the direct link, which may then be longer than the box takes:
    // refused as well, rather than cut.
    w->txtSourceURL->setText(modMain::PageURLPrefix() + QStringLiteral("path=") +
                             QString(40'000, u'c') + QStringLiteral("&img=1.jpg"));
    QTest::keyClick(w->txtSourceURL, Qt::Key_Return);
    QVERIFY(w->txtDirectURL->text().isEmpty());
    QCOMPARE(f->dialogs.messages.size(), 3);
    // Besides the prefix, the direct link holds the category twice, 2 x 40,000 characters, then
    // "/img/" with 5 and "_1.jpg" with 6, which makes the 11. The source link, with the category
    // once, still fits its own box.
    const int directLength = int(modMain::PictureURLPrefix().size()) + 80'000 + 11;
    // The no-break space goes in after the second digit, which groups thousands correctly only
    // while the length has five digits.
    QCOMPARE(f->dialogs.messages[2].text,
             QStringLiteral("Прямой URL слишком длинный (символов: %1). В поле помещается не "
                            "больше 65\u00A0536 символов.")
                 .arg(QString::number(directLength).insert(2, QChar(0x00A0))));
}

void tst_window::developmentRunStartsWithTheSampleAndNoIcon() {
    // Set before the window is built, since the sample and the missing icon are part of its start
    // state.
    qputenv("VEXMOR_DEVELOPMENT_RUN", "1");
    const auto f = showWindow();
    frmMain* w = &f->window;
    QCOMPARE(w->txtSourceURL->text(), modMain::PageURLPrefix() + "path=anime&img=321.jpg");
    QVERIFY(!w->testAttribute(Qt::WA_SetWindowIcon));
    // The sample has to be a working link, so that Enter alone gives a result.
    QTest::keyClick(w->txtSourceURL, Qt::Key_Return);
    QCOMPARE(w->txtDirectURL->text(), modMain::PictureURLPrefix() + "anime/img/anime_321.jpg");
}

void tst_window::mainGivesEveryWindowTheIcon() {
    // The application icon outlives a single test, so it is cleared first; one left from before
    // would satisfy the check without Main() setting it.
    QApplication::setWindowIcon(QIcon());
    modMain::Main();
    QVERIFY(!QApplication::windowIcon().isNull());
    for (int size : {16, 32, 48})
        QCOMPARE(QApplication::windowIcon().pixmap(size).size(), QSize(size, size));
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Main() hands back no pointer to the window it opens, so the window is looked up by type
    // among the top-level ones.
    auto found = std::find_if(windows.begin(), windows.end(),
                              [](QWidget* w) { return qobject_cast<frmMain*>(w); });
    QVERIFY(found != windows.end());
    QVERIFY((*found)->isVisible());
    // The window has to delete itself when closed, as nobody here holds it to delete it.
    QVERIFY((*found)->testAttribute(Qt::WA_DeleteOnClose));
    (*found)->close();
}

void tst_window::theIconShowsItsPictures_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

// The program reads its icon's pictures unpacked; they hold the pixels of the PNG pictures that
// the desktop's own icon files are.
void tst_window::theIconShowsItsPictures() {
    QFETCH(int, size);
    const QImage picture = QImage(QStringLiteral(":/pictures/A_MAIN-%1.png").arg(size))
                               .convertToFormat(QImage::Format_ARGB32);
    // A picture missing from the resources loads as a null image of size 0 x 0, and so fails here
    // under its own size.
    QCOMPARE(picture.size(), QSize(size, size));
    const auto f = showWindow();
    const QImage shown = f->window.windowIcon().pixmap(size).toImage();
    // Images of different pixel formats never compare equal, so both sides are brought to ARGB32
    // first.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), picture);
}

QTEST_MAIN(tst_window)
#include "tst_window.moc"
