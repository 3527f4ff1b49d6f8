// Drives one download through the program's real path and prints what it measured:
//   seconds  peak_rss_minus_idle_bytes  longest_dispatch_gap_ms
// The window is shown on the display, the URL stands in the direct-link box, and the "..."
// button is clicked; the Save As dialog and the final question are answered through the dialog
// seam (the path given, then Cancel, so nothing is opened). Seconds run from the click to the
// committed file. The gap is the longest time between two ticks of a 10 ms timer while the
// transfer runs, from the first progress caption until the caption is back at rest, edges
// included.
//
//   download_driver URL TARGET_PATH
#include "Application.h"
#include "frmMain.h"
#include "libraries/Quillet/DialogBackend.h"

#include <cstdio>
#include <cstdlib>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString RestingCaption = QStringLiteral("Vexmor link parser");

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "download_driver: %s\n", qPrintable(what));
    std::exit(1);
}

// Answers as a person who saves to the given path and declines to open the file.
class SaveAsAnswers : public DialogBackend {
public:
    explicit SaveAsAnswers(QString path) : m_path(std::move(path)) {}
    bool message(QWidget*, const QString&, const QString& text, Icon icon, Buttons) override {
        if (icon != Icon::Question)
            fail(QStringLiteral("message: ") + text);
        return false;
    }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return m_path; }
    void about(QWidget*, const AboutInfo&) override { fail(QStringLiteral("about box")); }
    void report(QWidget*, const QString&, const QString& message, const QString& details) override {
        fail(QStringLiteral("report: ") + message + u' ' + details);
    }

private:
    QString m_path;
};

// A line of /proc/self/status, in bytes.
qint64 statusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read /proc/self/status"));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    fail(QStringLiteral("no %1 in /proc/self/status").arg(QLatin1StringView(key)));
}

// Starts the peak resident size afresh from the current size.
void resetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        fail(QStringLiteral("cannot reset the peak resident size"));
}

} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    if (argc != 3)
        fail(QStringLiteral("usage: download_driver URL TARGET_PATH"));
    const QString url = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    SaveAsAnswers answers(target);
    DialogBackend::install(&answers);

    auto* window = new frmMain;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        fail(QStringLiteral("the window was not shown"));
    QTest::qWait(300);
    window->txtDirectURL->setText(url);

    qint64 longestGap = 0;
    bool transferring = false;
    QElapsedTimer sinceTick;
    QObject::connect(window, &QWidget::windowTitleChanged, [&](const QString& caption) {
        const bool progress = caption != RestingCaption;
        // The time from the start of the transfer to its first tick, and from its last tick to
        // its end, count as gaps too.
        if (progress && !transferring)
            sinceTick.start();
        if (!progress && transferring)
            longestGap = std::max(longestGap, sinceTick.elapsed());
        transferring = progress;
    });
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (transferring)
            longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.start();
    });

    const qint64 idle = statusBytes("VmRSS:");
    resetPeakMemory();
    ticks.start();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window->cmdDownloadDirect, Qt::LeftButton);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 peak = statusBytes("VmHWM:");
    ticks.stop();

    if (!QFileInfo(target).isFile())
        fail(QStringLiteral("no file was saved"));
    std::printf("%.6f %lld %lld\n", seconds, static_cast<long long>(peak - idle),
                static_cast<long long>(longestGap));
    window->close();
    return 0;
}
