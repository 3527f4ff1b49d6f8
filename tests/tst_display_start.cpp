// Which of Qt's window systems the program asks for, from what the session names.
#include "DisplayStart.h"

#include <QTest>

// Checks, row by row, the platform list that DisplayStart::preferredPlatform works out from the
// platform already chosen, the X display, the Wayland display and the program's arguments. The
// data method fills the columns and the test method fetches them by the same names, so a renamed
// column has to change in both. An empty expected value means that no preference is given.
class tst_display_start : public QObject {
    Q_OBJECT
private slots:
    void preferredPlatform_data();
    void preferredPlatform();
};

void tst_display_start::preferredPlatform_data() {
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("preferred");
    // With both displays named, xcb is put before wayland; Qt tries the entries of such a list in
    // order.
    QTest::newRow("a Wayland session with XWayland")
        << QByteArray() << QByteArray(":0") << QByteArray("wayland-0") << QStringList()
        << QByteArray("xcb;wayland");
    QTest::newRow("an X session") << QByteArray() << QByteArray(":0") << QByteArray()
                                  << QStringList() << QByteArray("xcb");
    QTest::newRow("Wayland without an X server")
        << QByteArray() << QByteArray() << QByteArray("wayland-0") << QStringList()
        << QByteArray("wayland");
    QTest::newRow("nothing named: Qt's own choice")
        << QByteArray() << QByteArray() << QByteArray() << QStringList() << QByteArray();
    QTest::newRow("the user's QT_QPA_PLATFORM")
        << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland-0") << QStringList()
        << QByteArray();
    QTest::newRow("the user's -platform")
        << QByteArray() << QByteArray(":0") << QByteArray("wayland-0")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("wayland")} << QByteArray();
    QTest::newRow("the user's --platform")
        << QByteArray() << QByteArray(":0") << QByteArray("wayland-0")
        << QStringList{QStringLiteral("--platform"), QStringLiteral("wayland")} << QByteArray();
    // Having arguments is not enough to suppress the preference: these leave the result as in the
    // first row.
    QTest::newRow("other options")
        << QByteArray() << QByteArray(":0") << QByteArray("wayland-0")
        << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")}
        << QByteArray("xcb;wayland");
}

void tst_display_start::preferredPlatform() {
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QStringList, arguments);
    QTEST(DisplayStart::preferredPlatform(chosen, display, waylandDisplay, arguments), "preferred");
}

// The guiless main makes only a QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(tst_display_start)
#include "tst_display_start.moc"
