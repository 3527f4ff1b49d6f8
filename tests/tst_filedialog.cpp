#include "libraries/LibraryError.h"
#include "libraries/Quillet/FileDialog.h"
#include "support/ScriptedDialogs.h"

#include <QTest>

class tst_filedialog : public QObject {
    Q_OBJECT
private slots:
    void qtFilter_data();
    void qtFilter();
    void unpairedFilterThrows();
    void showSaveDialog_data();
    void showSaveDialog();
};

void tst_filedialog::qtFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qtFilter");
    QTest::newRow("all files") << "Все файлы|*"
                               << "Все файлы (*)";
    QTest::newRow("two entries, two patterns") << "Картинки|*.jpg;*.png|Все файлы|*.*"
                                               << "Картинки (*.jpg *.png);;Все файлы (*.*)";
    QTest::newRow("none") << ""
                          << "";
}

void tst_filedialog::qtFilter() {
    QFETCH(QString, filter);
    QTEST(FileDialog::qtFilter(filter), "qtFilter");
}

void tst_filedialog::unpairedFilterThrows() {
    QVERIFY_THROWS_EXCEPTION(LibraryError, FileDialog::qtFilter(QStringLiteral("Картинки|*.jpg|")));
}

void tst_filedialog::showSaveDialog_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("confirmed") << "/home/user/Картинки/321.jpg" << true
                               << "/home/user/Картинки/321.jpg";
    QTest::newRow("cancelled") << "" << false << "321.jpg";
}

void tst_filedialog::showSaveDialog() {
    QFETCH(QString, answer);
    ScriptedDialogs dialogs;
    dialogs.saveAnswer = answer;
    FileDialog dialog;
    dialog.SetFileName(QStringLiteral("321.jpg"));
    dialog.SetFilter(QStringLiteral("Все файлы|*"));
    QTEST(dialog.ShowSaveDialog(), "confirmed");
    QTEST(dialog.FileName(), "fileName");
    QCOMPARE(dialogs.saveRequests.size(), 1);
    QCOMPARE(dialogs.saveRequests[0].proposedName, QStringLiteral("321.jpg"));
    QCOMPARE(dialogs.saveRequests[0].filter, QStringLiteral("Все файлы (*)"));
}

QTEST_GUILESS_MAIN(tst_filedialog)
#include "tst_filedialog.moc"
