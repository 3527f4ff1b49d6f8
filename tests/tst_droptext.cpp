/*
 * Checks how dropped bytes become text and how text becomes the forms offered in a drag. Each slot
 * whose name ends in _data fills a table, and Qt Test then runs the slot of the same name without
 * that ending once per row, fetching the columns by name. Decoding and encoding are tested on raw
 * byte arrays, the choice between forms on a QMimeData, and the link forms on the list that is
 * returned. No state passes from one row to the next.
 */
#include "gui/DropText.h"

#include <QMimeData>
#include <QTest>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using Forms = QMap<QString, QByteArray>;

class tst_droptext : public QObject {
    Q_OBJECT
private slots:
    void decoding_data();
    void decoding();
    void preferredForm_data();
    void preferredForm();
    void encodingForADrag_data();
    void encodingForADrag();
    void linkForms_data();
    void linkForms();
};

void tst_droptext::decoding_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // The 8-bit form where the ANSI code page is 1251 (Cyrillic), as on a Russian Windows.
    QTest::addColumn<QString>("codePage1251");
    const QString replacement(QChar::ReplacementCharacter);
    QTest::newRow("link") << QByteArray("http://img.example/a_1.jpg")
                          << "http://img.example/a_1.jpg"
                          << "http://img.example/a_1.jpg";
    // The third column is the same UTF-8 bytes read one by one in code page 1251: "П" is D0 9F,
    // which gives "Рџ".
    QTest::newRow("Cyrillic") << QByteArray("Прямой URL") << "Прямой URL"
                              << "РџСЂСЏРјРѕР№ URL";
    QTest::newRow("empty") << QByteArray() << ""
                           << "";
    // The explicit length keeps the NUL and what follows it in the array; without it the
    // constructor would stop at the NUL.
    QTest::newRow("ends at the first NUL") << QByteArray("ab\0cd\0", 6) << "ab"
                                           << "ab";
    QTest::newRow("NUL first") << QByteArray("\0ab", 3) << ""
                               << "";
    QTest::newRow("spaces and line breaks are kept") << QByteArray(" a\r\nb ") << " a\r\nb "
                                                     << " a\r\nb ";
    // The literal is split because a hex escape takes in every hex digit after it, so "\xffb"
    // would be a single escape. In code page 1251 the byte FF is "я".
    QTest::newRow("invalid byte") << QByteArray("a\xff"
                                                "b")
                                  << "a" + replacement + "b"
                                  << "aяb";
    QTest::newRow("sequence cut off at the end")
        << QByteArray("a\xd0") << "a" + replacement << "aР";
    // Each of the two leftover bytes gives its own replacement character, not one for the whole
    // broken sequence.
    QTest::newRow("three-byte character cut after two")
        << QByteArray("\xe2\x82") << replacement + replacement << "в‚";
    QTest::newRow("invalid bytes after the NUL are not read")
        << QByteArray("ok\0\xff\xfe", 5) << "ok"
        << "ok";
}

void tst_droptext::decoding() {
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(QString, codePage1251);
    // Stands before the platform split, so this half is checked even on a Windows machine where
    // the row is then skipped.
    QCOMPARE(DropText::decodeUnicodeForm(data), text);
#ifdef Q_OS_WIN
    // The 8-bit form is in the ANSI code page, which Windows takes from the system's locale.
    if (GetACP() != 1251)
        QSKIP("the ANSI code page is not 1251");
    QCOMPARE(DropText::decodeAnsiForm(data), codePage1251);
#else
    // The 8-bit form is in the locale's encoding, which Qt takes for UTF-8 on Linux.
    QCOMPARE(DropText::decodeAnsiForm(data), text);
#endif
}

void tst_droptext::preferredForm_data() {
    QTest::addColumn<Forms>("forms");
    // An empty optional means that the data holds no text at all, which is different from an
    // optional that holds an empty string.
    QTest::addColumn<std::optional<QString>>("text");
    const QString unicode = DropText::UnicodeFormat;
    const QString eightBit = DropText::AnsiFormat;
    QTest::newRow("both: Unicode") << Forms{{eightBit, "eight"}, {unicode, "uni"}}
                                   << std::optional<QString>(QStringLiteral("uni"));
    QTest::newRow("8-bit only") << Forms{{eightBit, "eight\0x"}}
                                << std::optional<QString>(QStringLiteral("eight"));
    // The 8-bit form must not step in here: the choice goes by which form is present, not by
    // whether it has content.
    QTest::newRow("empty Unicode form is still text")
        << Forms{{unicode, ""}, {eightBit, "eight"}} << std::optional<QString>(QString());
    QTest::newRow("files are no text")
        << Forms{{"text/uri-list", "file:///tmp/a.jpg\r\n"}} << std::optional<QString>();
    QTest::newRow("other text types are no text")
        << Forms{{"text/html", "<b>x</b>"}, {"text/plain;charset=utf-16", "x"}}
        << std::optional<QString>();
    QTest::newRow("nothing") << Forms{} << std::optional<QString>();
}

void tst_droptext::preferredForm() {
    // The alias is needed because the comma inside QMap<QString, QByteArray> would split the
    // macro's arguments.
    QFETCH(Forms, forms);
    QFETCH(std::optional<QString>, text);
    QMimeData data;
    for (auto form = forms.begin(); form != forms.end(); ++form)
        data.setData(form.key(), form.value());
    QCOMPARE(DropText::fromMimeData(data), text);
}

void tst_droptext::encodingForADrag_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("link") << "http://img.example/anime/img/anime_1.jpg";
    QTest::newRow("Cyrillic") << "http://img.example/аниме/img/аниме_Ё.jpg";
    QTest::newRow("empty") << "";
}

void tst_droptext::encodingForADrag() {
    QFETCH(QString, text);
    // No NUL is appended: each form reads back as exactly the text.
    QCOMPARE(DropText::encodeUnicodeForm(text), text.toUtf8());
    QCOMPARE(DropText::decodeUnicodeForm(DropText::encodeUnicodeForm(text)), text);
    QCOMPARE(DropText::decodeAnsiForm(DropText::encodeAnsiForm(text)), text);
    // The round trip above cannot reveal an added NUL, since decoding stops at the first one, so
    // the bytes are searched directly.
    QVERIFY(!DropText::encodeAnsiForm(text).contains('\0'));
}

void tst_droptext::linkForms_data() {
    QTest::addColumn<QString>("text");
    // An empty list here means that the text must yield no link forms.
    QTest::addColumn<QByteArray>("uriList");
    QTest::newRow("http") << "http://img.example/anime/img/anime_1.jpg"
                          << QByteArray("http://img.example/anime/img/anime_1.jpg\r\n");
    // The scheme is lowered in the URL only; the title in the other two forms keeps the capitals
    // as typed.
    QTest::newRow("https, capitals in the scheme")
        << "HTTPS://img.example/a.jpg" << QByteArray("https://img.example/a.jpg\r\n");
    // Each Cyrillic letter becomes its two UTF-8 bytes in percent form: "Ё" is D0 81, hence
    // %D0%81.
    QTest::newRow("Cyrillic path, encoded in the list")
        << "http://img.example/аниме/Ё.jpg"
        << QByteArray("http://img.example/%D0%B0%D0%BD%D0%B8%D0%BC%D0%B5/%D0%81.jpg\r\n");
    QTest::newRow("ftp") << "ftp://img.example/a.jpg" << QByteArray();
    QTest::newRow("file") << "file:///tmp/a.jpg" << QByteArray();
    QTest::newRow("no host") << "http:///a.jpg" << QByteArray();
    QTest::newRow("not a URL") << "Неверно указан URL!" << QByteArray();
    QTest::newRow("a space inside") << "http://img.example/a b.jpg" << QByteArray();
    // In the titled forms a line break parts the URL from its title, so a text containing one
    // cannot be passed on as a link.
    QTest::newRow("a line break after it") << "http://img.example/a.jpg\nx" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void tst_droptext::linkForms() {
    QFETCH(QString, text);
    QFETCH(QByteArray, uriList);
    const QList<DropText::Form> forms = DropText::linkForms(text);
    if (uriList.isEmpty()) {
        QVERIFY(forms.isEmpty());
        return;
    }
    // A failed comparison returns from the function, so the indexing below is reached only with
    // three forms. Their order is part of what is checked.
    QCOMPARE(forms.size(), 3);
    QCOMPARE(QString(forms[0].format), QStringLiteral("text/uri-list"));
    QCOMPARE(forms[0].data, uriList);
    QCOMPARE(QString(forms[1].format), QStringLiteral("text/x-moz-url"));
    // Drops the closing "\r\n" of the list. Latin-1 is enough for the URL, as percent-encoding
    // leaves only ASCII.
    const QString titled = QString::fromLatin1(uriList.chopped(2)) + u'\n' + text;
    // The bytes are UTF-16 in the machine's own byte order, with no byte order mark or terminator.
    // In the "http" row 40 + 1 + 40 characters make 162 bytes.
    QCOMPARE(forms[1].data,
             QByteArray(reinterpret_cast<const char*>(titled.utf16()), titled.size() * 2));
    QCOMPARE(QString(forms[2].format), QStringLiteral("_NETSCAPE_URL"));
    QCOMPARE(forms[2].data, titled.toUtf8());
}

QTEST_MAIN(tst_droptext)
#include "tst_droptext.moc"
