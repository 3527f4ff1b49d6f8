// The burst rule on key stamps alone: which Esc presses after a download still belong to the
// burst that began while it ran.
#include "gui/EscBurst.h"

#include <QTest>

namespace {

// Decides which EscBurst method a press goes to, and so whether it yields an entry in the results.
enum class When { Busy, Afterwards };

struct Key {
    When when;
    quint32 stamp;
    // With these defaults a key given by moment and stamp alone is a fresh Esc; a third value of
    // false makes it another key.
    bool escape = true;
    bool autoRepeat = false;
};

// Half the range of a 32-bit stamp, where a difference read as signed turns negative.
constexpr quint32 TwoTo31 = 0x80000000u;

// A burst of Esc presses after the end, `spacing` ms apart, from `first` on.
QList<Key> escapesAfterwards(quint32 first, quint32 spacing, int count) {
    QList<Key> keys;
    for (int i = 0; i < count; ++i)
        keys.append({When::Afterwards, first + quint32(i) * spacing});
    return keys;
}

} // namespace

// The macro specializes a Qt template, so it stands at global scope, after the unnamed namespace
// has closed.
Q_DECLARE_METATYPE(Key)

class tst_esc_burst : public QObject {
    Q_OBJECT
private slots:
    void pressesAgainstTheRule_data();
    void pressesAgainstTheRule();
};

void tst_esc_burst::pressesAgainstTheRule_data() {
    // The presses in order; for each press after the end, whether it is dropped.
    QTest::addColumn<QList<Key>>("keys");
    // Holds one entry for each press after the end; presses while busy add none.
    QTest::addColumn<QList<bool>>("dropped");
    constexpr quint32 Pause = EscBurst::MaxPauseMs;

    // Every gap is exactly the longest pause allowed, so the limit itself still counts as the
    // burst. Each dropped press must become the new starting point, as the last one comes 20
    // pauses after the first Esc.
    QTest::newRow("a long burst goes on after the end")
        << QList<Key>{{When::Busy, 1000}} + escapesAfterwards(1000 + Pause, Pause, 20)
        << QList<bool>(20, true);
    // The first gap is one millisecond over the limit. The next Esc follows 99 ms later and still
    // acts, because a burst that has ended does not resume.
    QTest::newRow("Esc after a pause acts, and so does one right after it")
        << QList<Key>{{When::Busy, 1000},
                      {When::Afterwards, 1001 + Pause},
                      {When::Afterwards, 1100 + Pause}}
        << QList<bool>{false, false};
    QTest::newRow("another key right after the end acts and ends the burst")
        << QList<Key>{{When::Busy, 1000},
                      {When::Afterwards, 1050},
                      {When::Afterwards, 1060, false},
                      {When::Afterwards, 1070}}
        << QList<bool>{true, false, false};
    QTest::newRow("no Esc while busy")
        << QList<Key>{{When::Busy, 1000, false}, {When::Afterwards, 1010}} << QList<bool>{false};
    QTest::newRow("another key while busy ends the burst")
        << QList<Key>{{When::Busy, 1000}, {When::Busy, 1100, false}, {When::Afterwards, 1200}}
        << QList<bool>{false};
    // The pause is counted from the Esc at 9000; from the one at 1000 it would be 8000 ms too
    // long.
    QTest::newRow("a burst begun anew while busy")
        << QList<Key>{{When::Busy, 1000}, {When::Busy, 9000}, {When::Afterwards, 9000 + Pause}}
        << QList<bool>{true};
    // The key repeats only after the keyboard's delay, longer than a pause between presses.
    QTest::newRow("Esc held down") << QList<Key>{{When::Busy, 1000},
                                                 {When::Afterwards, 1660, true, true},
                                                 {When::Afterwards, 1700, true, true},
                                                 {When::Afterwards, 1700 + Pause},
                                                 {When::Afterwards, 1701 + 2 * Pause}}
                                   << QList<bool>{true, true, true, false};
    // The difference is -1 when read as signed, so comparing it with the upper limit alone would
    // wrongly drop this press.
    QTest::newRow("a stamp older than the last press")
        << QList<Key>{{When::Busy, 1000}, {When::Afterwards, 999}} << QList<bool>{false};
    QTest::newRow("across 2^31 ms") << QList<Key>{{When::Busy, TwoTo31 - 100},
                                                  {When::Afterwards, TwoTo31 + 100},
                                                  {When::Afterwards, TwoTo31 + 100 + Pause + 1}}
                                    << QList<bool>{true, false};
    // This difference has only the top bit set, the lowest value when read as signed, and must
    // count as too long.
    QTest::newRow("a pause of 2^31 ms")
        << QList<Key>{{When::Busy, 5}, {When::Afterwards, TwoTo31 + 5}} << QList<bool>{false};
    // The first stamp is 2^32 - 100, so the press at 100 comes 200 ms later, counted modulo 2^32.
    // The last gap is one over the limit.
    QTest::newRow("across the 32-bit wrap") << QList<Key>{{When::Busy, 0xFFFFFFFFu - 99},
                                                          {When::Afterwards, 100},
                                                          {When::Afterwards, 100 + Pause},
                                                          {When::Afterwards, 101 + 2 * Pause}}
                                            << QList<bool>{true, true, false};
    // The second stamp equals 2^32 - 51, which lies 101 ms before 50 and not far after it.
    QTest::newRow("older across the wrap")
        << QList<Key>{{When::Busy, 50}, {When::Afterwards, 0xFFFFFFFFu - 50}} << QList<bool>{false};
}

void tst_esc_burst::pressesAgainstTheRule() {
    QFETCH(QList<Key>, keys);
    QFETCH(QList<bool>, dropped);
    // One object takes all the presses of a row in order, as each answer depends on the presses
    // before it.
    EscBurst burst;
    QList<bool> actual;
    for (const Key& key : keys) {
        const EscBurst::Press press{key.stamp, key.escape, key.autoRepeat};
        if (key.when == When::Busy)
            burst.pressedWhileBusy(press);
        else
            actual.append(burst.dropsAfterwards(press));
    }
    // Returns on a mismatch, and each row expects at least one answer, so last() below has an
    // element to read.
    QCOMPARE(actual, dropped);
    // Once a press has acted, the burst is over.
    QCOMPARE(burst.running(), actual.last());
}

// No application object is needed, since the stamps come from the table and not from real events.
QTEST_APPLESS_MAIN(tst_esc_burst)
#include "tst_esc_burst.moc"
