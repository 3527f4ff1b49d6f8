/*
 * Works the program's window through its own controls and judges its state from what it shows:
 * enabled inputs, cursor and caption. The constructor hooks into caption changes and dialogs
 * before showing the window, so later queries can look back on both. Key presses meant for a
 * running download are handed to m_person as a condition and an action.
 */
#include "support/WindowFixture.h"

#include <algorithm>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {
// At rest the caption must equal this text. Progress is told by the bracket: "Vexmor [" and
// "Vexmor link parser [" both match the pattern below, the resting caption does not.
const QString RestingCaption = QStringLiteral("Vexmor link parser");
// A progress caption begins with the resting caption, or its first word where the toolkit draws
// a title bar that would cut it.
const QRegularExpression ProgressCaption(QStringLiteral("^Vexmor( link parser)? \\["));
} // namespace

WindowFixture::WindowFixture() {
    QObject::connect(&window, &QWidget::windowTitleChanged,
                     [this](const QString& caption) { captions.append(caption); });
    // One dialog opened while the window was not at rest turns this false for good.
    dialogs.whileOpen = [this] { m_atRestAtDialogs = m_atRestAtDialogs && looksAtRest(); };
    window.show();
}

bool WindowFixture::waitExposed() {
    return QTest::qWaitForWindowExposed(&window);
}

bool WindowFixture::waitActive() {
    return QTest::qWaitForWindowActive(&window);
}

QStringList WindowFixture::progressCaptions() const {
    return captions.filter(ProgressCaption);
}

bool WindowFixture::showsProgress() const {
    return ProgressCaption.match(window.windowTitle()).hasMatch();
}

QList<QWidget*> WindowFixture::inputs() const {
    return {window.txtSourceURL, window.cmdDownloadSource, window.txtDirectURL,
            window.cmdDownloadDirect};
}

bool WindowFixture::looksBusy() const {
    // Kept in a variable because inputs() builds a new list on each call, and begin and end must
    // belong to the same one.
    const QList<QWidget*> all = inputs();
    const QCursor* cursor = QApplication::overrideCursor();
    // Not the opposite of looksAtRest: with only some inputs enabled, both are false.
    return std::none_of(all.begin(), all.end(),
                        [](QWidget* input) { return input->isEnabled(); }) &&
           cursor && cursor->shape() == Qt::WaitCursor;
}

bool WindowFixture::looksAtRest() const {
    const QList<QWidget*> all = inputs();
    return std::all_of(all.begin(), all.end(), [](QWidget* input) { return input->isEnabled(); }) &&
           !QApplication::overrideCursor() && window.windowTitle() == RestingCaption;
}

void WindowFixture::downloadDirect(const QString& url, const QString& savePath) {
    window.txtDirectURL->setText(url);
    // Set before the click, which runs the button's handlers before it returns.
    dialogs.saveAnswer = savePath;
    window.cmdDownloadDirect->click();
}

void WindowFixture::pressKeys(const QList<QKeyCombination>& keys) {
    for (const QKeyCombination& key : keys) {
        // Looked up anew for each key, as the key before may have moved the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
}

void WindowFixture::pressKeysWhen(const QList<QKeyCombination>& keys, std::function<bool()> due,
                                  std::function<void()> then) {
    // `due` is asked only while the window looks busy. The action holds its own copy of the keys,
    // since the caller's list may be gone by then.
    m_person.add([this, due = std::move(due)] { return looksBusy() && due(); },
                 [this, keys, then = std::move(then)] {
                     pressKeys(keys);
                     // Set before `then` runs, so pressed() is already true there; it is not reset
                     // for a later call.
                     m_pressed = true;
                     if (then)
                         then();
                 });
    m_person.start();
}
