/*
 * Runs a child program, since the error has to end a whole process, and checks from its output and
 * exit state that the error was reported with its number and that the event loop stopped there.
 */
#include <QProcess>
#include <QTest>

class tst_unhandled_error : public QObject {
    Q_OBJECT
private slots:
    void errorReachingTheEventLoopIsReportedAndEndsTheProgram();
};

void tst_unhandled_error::errorReachingTheEventLoopIsReportedAndEndsTheProgram() {
    QProcess child;
    child.start(QStringLiteral(CHILD_PROGRAM), {});
    QVERIFY(child.waitForFinished(10000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY(child.exitCode() != 0);
    QVERIFY2(out.contains(QStringLiteral("report|Tovrel - Vexmor link parser|")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("tsTest: raised on purpose (0x80070057)")));
    QVERIFY(!out.contains(QStringLiteral("event loop went on")));
}

QTEST_GUILESS_MAIN(tst_unhandled_error)
#include "tst_unhandled_error.moc"
