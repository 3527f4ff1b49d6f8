/*
 * Checks that building the program's application object gives Qt's own dialogs Russian texts: main
 * makes that object first, and the test then looks up known English source texts, by their Qt
 * translation contexts, through QCoreApplication::translate.
 */
#include "Application.h"

#include <QTest>

class tst_application : public QObject {
    Q_OBJECT
private slots:
    void qtDialogsSpeakRussian_data();
    void qtDialogsSpeakRussian();
};

void tst_application::qtDialogsSpeakRussian_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("Save As caption") << "QFileDialog"
                                     << "Save As"
                                     << "Сохранить как";
    QTest::newRow("Cancel button") << "QPlatformTheme"
                                   << "Cancel"
                                   << "Отмена";
}

void tst_application::qtDialogsSpeakRussian() {
    QFETCH(QString, context);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    // Without a matching translation, translate returns the English source text itself, so a
    // missing translator shows up as "Cancel" compared with "Отмена".
    QCOMPARE(QCoreApplication::translate(context.toLatin1(), english.toLatin1()), russian);
}

// The application object itself, as the program makes it, not the test framework's.
int main(int argc, char** argv) {
    Application app(argc, argv);
    tst_application test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
