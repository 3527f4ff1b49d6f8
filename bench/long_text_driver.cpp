// Times one of the program's steps on a very long text and prints the seconds it took:
//   long_text_driver name letters|cyrillic
//     the file name proposed for a URL whose last path part is 8 000 000 bytes long: letters, or
//     Cyrillic letters percent-encoded (6 bytes each)
//   long_text_driver key letter|backspace|enter
//     one key press in the upper box of the shown window, from the key event to the repaint it
//     causes: a letter typed at the end of 65 535 characters (65 536 after it), Backspace at the
//     end of 65 536, or Enter on a newsletter link of 65 536 characters, which fills the lower box
// The same key is pressed once before, untimed, so that the figure is not the first layout's.
#include "Application.h"
#include "frmMain.h"
#include "libraries/Quillet/DialogBackend.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "LinkConversion.h"

#include <cstdio>
#include <cstdlib>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int BoxLength = 65536;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "long_text_driver: %s\n", qPrintable(what));
    std::exit(1);
}

// No dialog is expected: any is a failure of the measurement.
class NoDialogs : public DialogBackend {
public:
    bool message(QWidget*, const QString&, const QString& text, Icon, Buttons) override {
        fail(QStringLiteral("message: ") + text);
    }
    QString saveFileName(QWidget*, const QString&, const QString&) override {
        fail(QStringLiteral("Save As"));
    }
    void about(QWidget*, const AboutInfo&) override { fail(QStringLiteral("about box")); }
    void report(QWidget*, const QString&, const QString& message, const QString&) override {
        fail(QStringLiteral("report: ") + message);
    }
};

double proposeName(const QString& form) {
    const QString lastPart = form == QStringLiteral("cyrillic")
                                 ? QStringLiteral("%D0%BA").repeated(8'000'000 / 6)
                                 : QString(8'000'000, u'a');
    const QString url = QStringLiteral("http://img.vexmor.com/anime/img/") + lastPart;
    QElapsedTimer clock;
    clock.start();
    const QString name = tsGetFileName(url);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (name.isEmpty() || QFile::encodeName(name).size() > 255)
        fail(QStringLiteral("no valid name proposed"));
    return seconds;
}

// A key press and its release where the box is, and the repaint that follows.
void press(QLineEdit* box, Qt::Key key) {
    QTest::keyClick(box, key);
    QCoreApplication::processEvents();
}

double pressKey(const QString& which) {
    auto* window = new frmMain;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        fail(QStringLiteral("the window was not shown"));
    QLineEdit* box = window->txtSourceURL;
    const QString link = modMain::PageURLPrefix() + QStringLiteral("path=anime&img=");
    const QString text = link + QString(BoxLength - link.size() - 4, u'1') + QStringLiteral(".jpg");
    box->setText(which == QStringLiteral("letter") ? text.left(BoxLength - 1) : text);
    box->setFocus();
    box->end(false);
    QTest::qWait(200);

    const Qt::Key key = which == QStringLiteral("letter")      ? Qt::Key_A
                        : which == QStringLiteral("backspace") ? Qt::Key_Backspace
                                                               : Qt::Key_Return;
    // Once untimed, then undone, so that the timed press finds the box as it was.
    press(box, key);
    if (key == Qt::Key_A)
        press(box, Qt::Key_Backspace);
    else if (key == Qt::Key_Backspace)
        press(box, Qt::Key_1);
    QElapsedTimer clock;
    clock.start();
    press(box, key);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (box->text().size() != (key == Qt::Key_Backspace ? BoxLength - 1 : BoxLength))
        fail(QStringLiteral("the box holds %1 characters").arg(box->text().size()));
    if (key == Qt::Key_Return && window->txtDirectURL->text().isEmpty())
        fail(QStringLiteral("nothing was converted"));
    window->close();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    NoDialogs dialogs;
    DialogBackend::install(&dialogs);
    const QString mode = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString which = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    double seconds = 0;
    if (mode == QStringLiteral("name"))
        seconds = proposeName(which);
    else if (mode == QStringLiteral("key"))
        seconds = pressKey(which);
    else
        fail(QStringLiteral("usage: long_text_driver name letters|cyrillic | key "
                            "letter|backspace|enter"));
    std::printf("%.6f\n", seconds);
    return 0;
}
