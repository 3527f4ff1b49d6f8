// The target file's own thread, on the real file system, with a disk that stops answering in the
// middle of a write: whoever writes is never held by it, and a file given up meanwhile goes once
// the disk answers, the old file left as it was.
#include "platform/TargetFile.h"
#include "support/FileContents.h"
#include "support/HeldSteps.h"
#include "support/TestBody.h"

#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QByteArray OldPicture = "the picture that was there before";

template <typename T> bool ready(const TargetFile::Outcome<T>& outcome) {
    return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

class tst_target_file : public QObject {
    Q_OBJECT
private slots:
    void heldDiskHoldsNobody_data();
    void heldDiskHoldsNobody();
};

void tst_target_file::heldDiskHoldsNobody_data() {
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("heldPiece");
    QTest::addColumn<bool>("refused"); // whether a write takes nothing while the disk is held
    QTest::addColumn<bool>("givenUp"); // given up while held, as Esc does
    QTest::newRow("held in the middle of the body") << 8 << 16 * 1024 << 4 << false << false;
    QTest::newRow("held at the end") << 8 << 16 * 1024 << 7 << false << false;
    QTest::newRow("held past the pause threshold") << 64 << 64 * 1024 << 1 << true << false;
    QTest::newRow("given up while held, then released") << 8 << 16 * 1024 << 4 << false << true;
}

void tst_target_file::heldDiskHoldsNobody() {
    QFETCH(int, pieces);
    QFETCH(int, pieceSize);
    QFETCH(int, heldPiece);
    QFETCH(bool, refused);
    QFETCH(bool, givenUp);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("a.jpg"));
    QVERIFY(writeFileContents(path, OldPicture));
    const QByteArray body = testBody(qsizetype(pieces) * pieceSize);
    const auto gate = std::make_shared<StepGate>(HeldStep::Write, heldPiece);
    auto file = std::make_unique<TargetFile>(std::make_unique<HeldSteps>(path, gate));
    const Result<void, SaveFailure> opened = file->open().get();
    QVERIFY2(opened, qPrintable(opened ? QString() : opened.why().systemText));

    // Every piece is taken at once, or refused (0) once a few MiB wait for the disk: the writer
    // is never held.
    bool wasRefused = false;
    for (qsizetype done = 0; done < body.size();) {
        const qint64 taken = file->device().write(body.constData() + done, pieceSize);
        QVERIFY(taken == 0 || taken == pieceSize);
        if (taken == 0) {
            QVERIFY(wasRefused || gate->waitUntilHolding());
            wasRefused = true;
            gate->release();
            QThread::yieldCurrentThread();
        }
        done += taken;
    }
    QCOMPARE(wasRefused, refused);
    QVERIFY(wasRefused || gate->waitUntilHolding());
    QVERIFY(file->written());

    if (givenUp) {
        QVERIFY(file->abandon());
        file.reset();
        // Still held: giving the file up waited for nothing.
        QVERIFY(gate->holding());
        QCOMPARE(fileContents(path), OldPicture);
        gate->release();
        QVERIFY(gate->waitUntilGone());
        QCOMPARE(fileContents(path), OldPicture);
        QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("a.jpg")});
        return;
    }
    TargetFile::Outcome<> synced = file->sync();
    // The sync waits for the held write, and only the file's thread waits for it.
    if (gate->holding())
        QVERIFY(!ready(synced));
    gate->release();
    QVERIFY(synced.get());
    const Result<QString, SaveFailure> committed = file->commit().get();
    QVERIFY2(committed, qPrintable(committed ? QString() : committed.why().systemText));
    QCOMPARE(*committed, path);
    QCOMPARE(fileContents(path), body);
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("a.jpg")});
}

QTEST_GUILESS_MAIN(tst_target_file)
#include "tst_target_file.moc"
