// What every test needs of its environment, set before Qt starts, so that a test started from the
// build folder by hand (`build/tests/tst_busy idleKeys`) runs as it runs under CTest.
#include <QByteArray>
#include <QtGlobal>

namespace {

bool prepareEnvironment() {
    // Qt's offscreen platform, unless a display of the test's own was given
    // (support/with-xvfb.sh).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The developer's own desktop stays out of the tests: none talks to its session bus (a test
    // that needs one starts its own).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexmor-tests-session-bus");
    return true;
}

[[maybe_unused]] const bool environmentPrepared = prepareEnvironment();

} // namespace
