/*
 * Tests the rewriting of a page link into the picture's direct address. The table behind convert()
 * joins the page prefix and a query, and DirectURLFor has to give the picture prefix followed by
 * the category, "img" and a name made of both values, or no value for a link it refuses.
 * GetDirectURL is checked for what it adds, a message on refusal, and GetLastPathPart for the
 * piece after a category's last slash.
 */
#include "LinkConversion.h"
#include "support/ScriptedDialogs.h"

#include <QTest>

using modMain::DirectURLFor;
using modMain::GetDirectURL;
using modMain::GetLastPathPart;
using modMain::PageURLPrefix;
using modMain::PictureURLPrefix;

class tst_conversion : public QObject {
    Q_OBJECT
private slots:
    void prefixesAreBuiltFromTheHosts();
    void convert_data();
    void convert();
    void refusedLinkIsReported();
    void lastPathPart_data();
    void lastPathPart();
};

// Checks the scheme and the ending but not the host; the other tests take the prefixes from the
// same functions and so hold for whatever hosts are set.
void tst_conversion::prefixesAreBuiltFromTheHosts() {
    QVERIFY(PageURLPrefix().startsWith(QStringLiteral("http://")));
    QVERIFY(PageURLPrefix().endsWith(QStringLiteral("/download.php?")));
    QVERIFY(PictureURLPrefix().startsWith(QStringLiteral("http://")));
    QVERIFY(PictureURLPrefix().endsWith(u'/'));
}

// A link is the page prefix followed by the query, unless the row gives a whole link; the
// expected result is what follows the picture prefix, or empty for a refused link.
void tst_conversion::convert_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    const QString page = PageURLPrefix();
    const QString fail;

    // The worked examples.
    QTest::newRow("path first") << page + "path=anime&img=321.jpg"
                                << "anime/img/anime_321.jpg";
    QTest::newRow("img first") << page + "img=321.jpg&path=anime"
                               << "anime/img/anime_321.jpg";
    // The folder keeps the whole category, nature/sea, while the file name takes just its last
    // part, sea.
    QTest::newRow("nested category") << page + "path=nature/sea&img=5.jpg"
                                     << "nature/sea/img/sea_5.jpg";
    // A piece is divided at its first "=" only, so path=a=b gives the key path and the value a=b.
    QTest::newRow("equals in value") << page + "path=a=b&img=1.jpg"
                                     << "a=b/img/a=b_1.jpg";
    // The part after the last slash is empty, so the file name begins with the bare underscore,
    // and the category's own slash stands next to the one added before img.
    QTest::newRow("category ends in slash") << page + "path=anime/&img=1.jpg"
                                            << "anime//img/_1.jpg";
    QTest::newRow("blanks around values") << page + "path=  anime \t&img= 321.jpg  "
                                          << "anime/img/anime_321.jpg";
    QTest::newRow("fragment kept") << page + "path=anime&img=321.jpg#top"
                                   << "anime/img/anime_321.jpg#top";
    QTest::newRow("percent kept") << page + "path=my%20art&img=a%20b.jpg"
                                  << "my%20art/img/my%20art_a%20b.jpg";
    QTest::newRow("cyrillic kept") << page + "path=аниме&img=кот.jpg"
                                   << "аниме/img/аниме_кот.jpg";

    // Refused links.
    QTest::newRow("empty") << "" << fail;
    QTest::newRow("prefix alone") << page << fail;
    QTest::newRow("shorter than prefix") << page.left(page.size() - 1) << fail;
    QTest::newRow("leading blank") << " " + page + "path=anime&img=321.jpg" << fail;
    QTest::newRow("https") << "https" + page.mid(4) + "path=anime&img=321.jpg" << fail;
    QTest::newRow("prefix in upper case") << page.toUpper() + "path=anime&img=321.jpg" << fail;
    QTest::newRow("one piece") << page + "path=anime" << fail;
    QTest::newRow("three pieces") << page + "path=anime&img=321.jpg&x=1" << fail;
    // The final "&" opens a third, empty piece, and exactly two are taken.
    QTest::newRow("trailing separator") << page + "path=anime&img=321.jpg&" << fail;
    QTest::newRow("double separator") << page + "path=anime&&img=321.jpg" << fail;
    QTest::newRow("key in other case") << page + "Path=anime&img=321.jpg" << fail;
    // Blanks are trimmed from values but not from keys, so " img" is an unknown key.
    QTest::newRow("blank before key") << page + "path=anime& img=321.jpg" << fail;
    // Divided at "&" this gives two pieces, but the second has the key "amp;img", not "img".
    QTest::newRow("escaped separator") << page + "path=anime&amp;img=321.jpg" << fail;
    QTest::newRow("empty category") << page + "path=&img=321.jpg" << fail;
    QTest::newRow("empty file name") << page + "path=anime&img=" << fail;
    QTest::newRow("blank value") << page + "path=   &img=321.jpg" << fail;
    QTest::newRow("path twice") << page + "path=a&path=b" << fail;
    QTest::newRow("img twice") << page + "img=1.jpg&img=2.jpg" << fail;
    QTest::newRow("other page") << QString(page).replace("download.php", "index.php") +
                                       "path=a&img=1"
                                << fail;
}

void tst_conversion::convert() {
    QFETCH(QString, link);
    QFETCH(QString, expected);
    // The parse itself shows nothing: an unscripted dialog would end the test.
    const std::optional<QString> result = DirectURLFor(link);
    // A refusal has to be no value at all; an optional holding an empty string would not pass.
    if (expected.isEmpty())
        QCOMPARE(result, std::nullopt);
    else
        QCOMPARE(result, PictureURLPrefix() + expected);
}

void tst_conversion::refusedLinkIsReported() {
    ScriptedDialogs dialogs;
    QCOMPARE(GetDirectURL(PageURLPrefix() + "path=anime&img=321.jpg"),
             PictureURLPrefix() + "anime/img/anime_321.jpg");
    QVERIFY(dialogs.messages.isEmpty());

    // This link is one piece short. DirectURLFor refuses such a link silently; GetDirectURL turns
    // the refusal into an empty string and a message.
    QCOMPARE(GetDirectURL(PageURLPrefix() + "path=anime"), QString());
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text, QStringLiteral("Неверно указан URL!"));
    QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Tovrel - Vexmor link parser"));
    QCOMPARE(dialogs.messages[0].icon, DialogBackend::Icon::Critical);
    QCOMPARE(dialogs.messages[0].buttons, DialogBackend::Buttons::Ok);
}

void tst_conversion::lastPathPart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nested") << "nature/sea"
                            << "sea";
    QTest::newRow("no slash") << "anime"
                              << "anime";
    // The same empty last part lies behind anime//img/_1.jpg in the conversion table.
    QTest::newRow("trailing slash") << "anime/"
                                    << "";
    QTest::newRow("lone slash") << "/"
                                << "";
}

void tst_conversion::lastPathPart() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(GetLastPathPart(text), expected);
}

// No GUI application object is made, so the test needs no display; ScriptedDialogs takes the
// message instead.
QTEST_GUILESS_MAIN(tst_conversion)
#include "tst_conversion.moc"
