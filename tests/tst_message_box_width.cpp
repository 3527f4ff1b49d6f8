// A message box with a long unbroken text, such as a path of about 250 characters, through the
// real Qt dialogs on a screen of 800 pixels (the offscreen platform's): it stays on the screen
// and shows the whole text. A text that Qt cannot break takes the whole width of a screen of up to
// 1024 pixels there, with the icon beside it.
#include "Application.h"
#include "gui/QtDialogBackend.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

class tst_message_box_width : public QObject {
    Q_OBJECT
private slots:
    void aLongPathStaysOnTheScreen_data();
    void aLongPathStaysOnTheScreen();
};

void tst_message_box_width::aLongPathStaysOnTheScreen_data() {
    QTest::addColumn<QString>("path");
    // Unicode breaks a line after "/" but never after "\\": a Windows path without a blank has
    // no place to break at.
    QString backslashes = QStringLiteral("C:\\Users\\user\\");
    QString blanks = QStringLiteral("C:\\Users\\user\\");
    while (backslashes.size() < 240) {
        backslashes += QStringLiteral("Обои_и_картинки_из_рассылки\\");
        blanks += QStringLiteral("Обои и картинки из рассылки\\");
    }
    QTest::newRow("backslashes, no blank") << backslashes + QStringLiteral("321.jpg");
    QTest::newRow("backslashes and blanks") << blanks + QStringLiteral("321.jpg");
}

void tst_message_box_width::aLongPathStaysOnTheScreen() {
    QFETCH(QString, path);
    const QString question =
        QStringLiteral("Файл успешно сохранён под именем \"%1\". Открыть?").arg(path);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(QFontMetrics(QApplication::font()).horizontalAdvance(question) > screen.width());

    QRect frame;
    QStringList texts;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        QCoreApplication::processEvents();
        frame = box->frameGeometry();
        for (const QLabel* label : box->findChildren<QLabel*>())
            texts << QString(label->text()).remove(u'\n');
        box->done(QMessageBox::Cancel);
    });
    poll.start(20);
    QtDialogBackend dialogs;
    dialogs.message(nullptr, Application::title(), question, DialogBackend::Icon::Question,
                    DialogBackend::Buttons::OkCancel);

    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("box %1,%2 %3x%4 on %5x%6")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(screen.width())
                                                    .arg(screen.height())));
    QVERIFY2(texts.contains(question), qPrintable(texts.join(u'|')));
}

QTEST_MAIN(tst_message_box_width)
#include "tst_message_box_width.moc"
