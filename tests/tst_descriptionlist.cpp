#include "DescriptionList.h"

#include <QTest>

class tst_descriptionlist : public QObject {
    Q_OBJECT
private slots:
    void line_data();
    void line();
};

void tst_descriptionlist::line_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << "321.jpg"
                           << "http://img.vexmor.com/anime/img/321.jpg"
                           << QByteArray(
                                  "\"321.jpg\"  http://img.vexmor.com/anime/img/321.jpg\r\n");
    // Two blanks, then the URL with its own.
    QTest::newRow("blanks, Cyrillic")
        << "моя картинка.jpg"
        << " http://h.example/a b.jpg "
        << QStringLiteral("\"моя картинка.jpg\"   http://h.example/a b.jpg \r\n").toUtf8();
    QTest::newRow("CR in the name") << "a\r.jpg"
                                    << "http://h.example/a.jpg" << QByteArray();
    QTest::newRow("LF in the name") << "a\n.jpg"
                                    << "http://h.example/a.jpg" << QByteArray();
    QTest::newRow("NUL in the name") << QStringLiteral("a") + QChar(0) + ".jpg"
                                     << "http://h.example/a.jpg" << QByteArray();
    QTest::newRow("LF in the URL") << "a.jpg"
                                   << "http://h.example/\n"
                                   << QByteArray();
}

void tst_descriptionlist::line() {
    QFETCH(QString, fileName);
    QFETCH(QString, url);
    QTEST(DescriptionList::line(fileName, url), "line");
}

QTEST_GUILESS_MAIN(tst_descriptionlist)
#include "tst_descriptionlist.moc"
