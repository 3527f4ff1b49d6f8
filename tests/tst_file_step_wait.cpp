// The download's wait for its file's steps, on the real file system with a disk that stops
// answering at one of them: the step's outcome ends the wait by itself, and while a step is held
// the window's events go on and Esc gives the file up, unless the commit has begun.
#include "FileStepWait.h"
#include "support/FileContents.h"
#include "support/HeldSteps.h"
#include "support/ScriptedProgress.h"
#include "support/Steps.h"

#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(HeldStep)

namespace {

const QByteArray Picture = "the picture, as the server has it";
const QByteArray OldPicture = "the picture that was there before";
constexpr int PatienceMs = static_cast<int>(std::chrono::milliseconds(PatienceLimit).count());

// The download's steps of the file, each awaited as the download awaits it, the body written
// once the file is open; nullopt once a cancel has given the file up.
std::optional<Result<QString, SaveFailure>> save(TargetFile& file, IHTTPRequestCallback& progress,
                                                 int askIntervalMs) {
    const auto opened = FileStepWait::forOutcome(file.open(), file, progress, askIntervalMs);
    if (!opened)
        return std::nullopt;
    if (!*opened)
        return failure(opened->why());
    if (file.device().write(Picture) != Picture.size())
        return failure(SaveFailure{});
    const auto synced = FileStepWait::forOutcome(file.sync(), file, progress, askIntervalMs);
    if (!synced)
        return std::nullopt;
    if (!*synced)
        return failure(synced->why());
    return FileStepWait::forOutcome(file.commit(), file, progress, askIntervalMs);
}

void addStepRows() {
    QTest::addColumn<HeldStep>("held");
    QTest::newRow("open") << HeldStep::Open;
    QTest::newRow("sync") << HeldStep::Sync;
    QTest::newRow("commit") << HeldStep::Commit;
}

} // namespace

class tst_file_step_wait : public QObject {
    Q_OBJECT
private slots:
    void init();
    void theOutcomeEndsTheWait_data() { addStepRows(); }
    void theOutcomeEndsTheWait();
    void escWhileHeld_data() { addStepRows(); }
    void escWhileHeld();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString target() const { return folder->filePath(QStringLiteral("a.jpg")); }
};

void tst_file_step_wait::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(writeFileContents(target(), OldPicture));
}

void tst_file_step_wait::theOutcomeEndsTheWait() {
    QFETCH(HeldStep, held);
    const auto gate = std::make_shared<StepGate>(held);
    TargetFile file(std::make_unique<HeldSteps>(target(), gate));
    // The disk answers while the wait lets events through ...
    Steps disk;
    disk.add([&] { return gate->holding(); }, [&] { gate->release(); });
    disk.start();
    // ... and only the outcome can end the wait soon: the callback is asked again long after the
    // patience has run out, and then it gives up.
    QTimer patience;
    patience.setSingleShot(true);
    patience.start(PatienceMs);
    int asks = 0;
    ScriptedProgress progress;
    progress.onReceived = [&](QByteArrayView, qint64, bool& cancel) {
        ++asks;
        cancel = !patience.isActive();
    };

    const auto saved = save(file, progress, 2 * PatienceMs);

    QVERIFY(disk.done());
    QVERIFY2(patience.isActive(), "a wait went on until the callback was asked again");
    QVERIFY(saved);
    QVERIFY2(*saved, qPrintable(*saved ? QString() : saved->why().systemText));
    QCOMPARE(saved->value(), target());
    QCOMPARE(fileContents(target()), Picture);
    // At least once before each step's outcome.
    QVERIFY(asks >= 3);
}

void tst_file_step_wait::escWhileHeld() {
    QFETCH(HeldStep, held);
    const bool givenUp = held != HeldStep::Commit;
    const auto gate = std::make_shared<StepGate>(held);
    auto file = std::make_unique<TargetFile>(std::make_unique<HeldSteps>(target(), gate));
    // The person presses Esc while the disk holds the step, which the window notes when its
    // events go on; the callback passes it on when it is next asked.
    bool escPressed = false;
    int cancels = 0;
    Steps person;
    person.add([&] { return gate->holding(); }, [&] { escPressed = true; });
    // A cancel that is never passed on leaves the disk to end the wait.
    person.add([&] { return cancels > 0; }, [] {});
    person.start(PatienceMs, {{}, [&] { gate->release(); }});
    ScriptedProgress progress;
    progress.onReceived = [&](QByteArrayView, qint64, bool& cancel) {
        // Asked again after the cancel: the wait goes on for the disk, which now answers.
        if (cancels > 0)
            gate->release();
        cancel = std::exchange(escPressed, false);
        cancels += cancel;
    };

    const auto saved = save(*file, progress, IHTTPRequestCallback::AskIntervalMs);

    // Pressed while held, and passed on once.
    QCOMPARE(cancels, 1);
    if (!givenUp) {
        // The target was being replaced: the outcome is the disk's.
        QVERIFY(saved);
        QVERIFY2(*saved, qPrintable(*saved ? QString() : saved->why().systemText));
        QCOMPARE(fileContents(target()), Picture);
        return;
    }
    QVERIFY(!saved);
    // Given up while the disk still held the step: nobody waited for it.
    QVERIFY(gate->holding());
    file.reset();
    QCOMPARE(fileContents(target()), OldPicture);
    gate->release();
    QVERIFY(gate->waitUntilGone());
    QCOMPARE(fileContents(target()), OldPicture);
    QCOMPARE(folderEntries(folder->path()), QStringList{QStringLiteral("a.jpg")});
}

QTEST_GUILESS_MAIN(tst_file_step_wait)
#include "tst_file_step_wait.moc"
