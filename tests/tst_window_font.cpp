// The window's font, the captions in it at the sizes the layout gives them, and the boxes' text
// whole in every style that a desktop may give the program.
#include "frmMain.h"
#include "gui/WindowFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

namespace {

// The rows of `image` that differ from `blank`'s: where the text put its ink.
std::pair<int, int> inkRows(const QImage& image, const QImage& blank) {
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != blank.pixel(x, y)) {
                top = std::min(top, y);
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

QImage rendered(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_window_font : public QObject {
    Q_OBJECT
private slots:
    void tahomaNinePoint();
    void captionsFitTheirLabels_data();
    void captionsFitTheirLabels();
    void boxTextWholeInEveryStyle_data();
    void boxTextWholeInEveryStyle();
};

void tst_window_font::tahomaNinePoint() {
    const QFont font = windowFont();
    QCOMPARE(font.pointSize(), 9);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    // Tahoma is Windows' own, and on Linux fonts-wine's.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        QSKIP("the system has no Tahoma: its sans-serif stands in");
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

void tst_window_font::boxTextWholeInEveryStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("directBox");
    // Qt's own styles and those installed as plugins: Debian's adwaita-qt6 gives GNOME's
    // Adwaita and Adwaita-Dark, which pad the text most.
    const QStringList styles = QStyleFactory::keys();
    for (const QString& style : styles) {
        QTest::addRow("%s, newsletter link", qPrintable(style)) << style << false;
        QTest::addRow("%s, direct link", qPrintable(style)) << style << true;
    }
}

void tst_window_font::boxTextWholeInEveryStyle() {
    QFETCH(QString, style);
    QFETCH(bool, directBox);
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(style);
    const auto restore = qScopeGuard([previous] { QApplication::setStyle(previous); });
    frmMain window;
    QLineEdit* box = directBox ? window.txtDirectURL : window.txtSourceURL;
    // Characters of a link that reach furthest up and down.
    const QString text = QStringLiteral("img=321.jpg|{}");
    box->setText(text);
    box->setCursorPosition(0);
    const QImage filled = rendered(*box);
    box->clear();
    const QImage blank = rendered(*box);
    const auto [top, bottom] = inkRows(filled, blank);

    // The same text drawn in the box's font with nothing around it.
    const QFontMetrics metrics(box->font());
    QImage free(metrics.horizontalAdvance(text) + 4, metrics.height() * 3, QImage::Format_RGB32);
    free.fill(Qt::white);
    QImage freeBlank = free;
    {
        QPainter painter(&free);
        painter.setFont(box->font());
        painter.setPen(Qt::black);
        painter.drawText(2, metrics.height() + metrics.ascent(), text);
    }
    const auto [freeTop, freeBottom] = inkRows(free, freeBlank);

    QCOMPARE(box->size(), QSize(297, 21));
    QVERIFY2(top >= 0 && bottom < box->height(),
             qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
    QCOMPARE(bottom - top, freeBottom - freeTop);
}

QTEST_MAIN(tst_window_font)
#include "tst_window_font.moc"
