// The window's font, and the captions in it at the sizes the layout gives them.
#include "frmMain.h"
#include "gui/WindowFont.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class tst_window_font : public QObject {
    Q_OBJECT
private slots:
    void tahomaNinePoint();
    void captionsFitTheirLabels_data();
    void captionsFitTheirLabels();
};

void tst_window_font::tahomaNinePoint() {
    const QFont font = windowFont();
    QCOMPARE(font.pointSize(), 9);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    if (!QFileInfo::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
        QSKIP("fonts-wine is not installed: the system's sans-serif stands in");
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Tahoma"));
}

void tst_window_font::captionsFitTheirLabels_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::newRow("newsletter link") << 0 << QStringLiteral("URL из рассылки:") << QSize(98, 14);
    QTest::newRow("direct link") << 1 << QStringLiteral("Прямой URL:") << QSize(73, 14);
}

void tst_window_font::captionsFitTheirLabels() {
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    if (QFontInfo(windowFont()).family() != QStringLiteral("Tahoma"))
        QSKIP("the sizes are those of the captions in Tahoma");
    frmMain window;
    const QLabel* label = window.lblTag[size_t(index)];
    QCOMPARE(label->text(), caption);
    const QFontMetrics metrics(label->font());
    const int captionWidth = metrics.horizontalAdvance(caption);
    QVERIFY2(metrics.height() <= size.height(), qPrintable(QString::number(metrics.height())));
#ifdef Q_OS_WIN
    // GDI rounds every glyph's advance to whole pixels: with Wine's Tahoma the newsletter
    // caption takes 101 pixels, more than planned.
    if (captionWidth > size.width()) {
        // Never cut: the label widens, still on the panel and clear of the box beside it.
        QVERIFY2(label->width() >= captionWidth, qPrintable(QString::number(label->width())));
        QCOMPARE(label->height(), size.height());
        QVERIFY(label->geometry().right() < window.txtSourceURL->x());
        return;
    }
#endif
    QVERIFY2(captionWidth <= size.width(), qPrintable(QString::number(captionWidth)));
    QCOMPARE(label->size(), size);
}

QTEST_MAIN(tst_window_font)
#include "tst_window_font.moc"
