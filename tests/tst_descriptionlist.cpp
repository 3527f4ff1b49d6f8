#include "DescriptionList.h"
#include "support/FileContents.h"

#include <csignal>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#ifdef Q_OS_WIN
#include "support/WindowsFileAttributes.h"
#else
#include "support/FileStatus.h"
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const QString Url = QStringLiteral("http://img.vexmor.com/anime/img/321.jpg");
const QByteArray Line = "\"321.jpg\"  http://img.vexmor.com/anime/img/321.jpg\r\n";

// The mode that a file created with 0666 gets here.
int newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return int(0666 & ~mask);
}

#ifndef Q_OS_WIN
// Lets files grow no larger than `bytes` while it lives, as a full disk would: a write past the
// limit is cut short and the next one fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit m_previous{};
};
#endif

} // namespace

class tst_descriptionlist : public QObject {
    Q_OBJECT
private slots:
    void line_data();
    void line();
    void add_data();
    void add();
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
#ifdef Q_OS_WIN
    // in the ANSI code page of the tests' Wine prefix, 1251
    const QByteArray cyrillicName = "\xEC\xEE\xFF \xEA\xE0\xF0\xF2\xE8\xED\xEA\xE0.jpg";
#else
    const QByteArray cyrillicName = QStringLiteral("моя картинка.jpg").toUtf8();
#endif
    QTest::newRow("blanks, Cyrillic") << "моя картинка.jpg"
                                      << " http://h.example/a b.jpg "
                                      << '"' + cyrillicName + "\"   http://h.example/a b.jpg \r\n";
    QTest::newRow("CR in the name") << "a\r.jpg"
                                    << "http://h.example/a.jpg" << QByteArray();
    QTest::newRow("LF in the name") << "a\n.jpg"
                                    << "http://h.example/a.jpg" << QByteArray();
    QTest::newRow("NUL in the name") << QStringLiteral("a") + QChar(0) + ".jpg"
                                     << "http://h.example/a.jpg" << QByteArray();
    QTest::newRow("LF in the URL") << "a.jpg"
                                   << "http://h.example/\n"
                                   << QByteArray();
    // No line without a name, nor with a name that the locale's encoding cannot hold.
    QTest::newRow("empty name") << ""
                                << "http://h.example/a.jpg" << QByteArray();
    QTest::newRow("lone surrogate in the name") << QStringLiteral("a") + QChar(0xD800) + ".jpg"
                                                << "http://h.example/a.jpg" << QByteArray();
}

void tst_descriptionlist::line() {
    QFETCH(QString, fileName);
    QFETCH(QString, url);
    QTEST(DescriptionList::line(fileName, url), "line");
}

void tst_descriptionlist::add_data() {
    // The entry "listName" in the folder, and for a link the other file it points to (outside
    // the folder), and the bytes and mode of whichever is a file, before and after.
    QTest::addColumn<QString>("kind"); // none, file, link, dangling link or fifo
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<qint64>("sizeLimit"); // the largest file the disk takes; 0: any
    QTest::addColumn<QByteArray>("bytesAfter");
    QTest::addColumn<int>("modeAfter");

    const QByteArray earlier = "\"320.jpg\"  http://h.example/320.jpg";
    const QString list = QStringLiteral("Descript.ion");
    QTest::newRow("new list") << "none" << list << QByteArray() << 0 << "321.jpg" << 0LL << Line
                              << newFileMode();
    QTest::newRow("ends with CR LF") << "file" << list << earlier + "\r\n"
                                     << 0644 << "321.jpg" << 0LL << earlier + "\r\n" + Line << 0644;
    QTest::newRow("ends with LF") << "file" << list << earlier + "\n"
                                  << 0644 << "321.jpg" << 0LL << earlier + "\n" + Line << 0644;
    QTest::newRow("last line not ended")
        << "file" << list << earlier << 0644 << "321.jpg" << 0LL << earlier + "\r\n" + Line << 0644;
    QTest::newRow("empty") << "file" << list << QByteArray() << 0644 << "321.jpg" << 0LL << Line
                           << 0644;
    QTest::newRow("read-only") << "file" << list << earlier + "\r\n"
                               << 0444 << "321.jpg" << 0LL << earlier + "\r\n" + Line << 0644;
    QTest::newRow("other letter case")
        << "file"
        << "DESCRIPT.ION" << earlier + "\r\n"
        << 0600 << "321.jpg" << 0LL << earlier + "\r\n" + Line << 0600;
    QTest::newRow("line does not fit whole")
        << "file" << list << earlier + "\r\n"
        << 0644 << "321.jpg" << qint64(earlier.size() + 2 + Line.size() / 2) << earlier + "\r\n"
        << 0644;
    QTest::newRow("saved file is a list") << "file"
                                          << "descript.ion" << QByteArray("served") << 0644
                                          << "DESCRIPT.ION" << 0LL << QByteArray("served") << 0644;
    QTest::newRow("link to another file")
        << "link" << list << earlier << 0444 << "321.jpg" << 0LL << earlier << 0444;
    QTest::newRow("dangling link") << "dangling link" << list << QByteArray() << 0 << "321.jpg"
                                   << 0LL << QByteArray("(no such file)") << -1;
    QTest::newRow("FIFO") << "fifo" << list << QByteArray() << 0 << "321.jpg" << 0LL << QByteArray()
                          << -1;
}

void tst_descriptionlist::add() {
    QFETCH(QString, kind);
    QFETCH(QString, listName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QString, savedName);
    QFETCH(qint64, sizeLimit);
    QFETCH(QByteArray, bytesAfter);
    QFETCH(int, modeAfter);

#ifdef Q_OS_WIN
    // Windows has no FIFOs and no limit of a file's size, and Wine makes no links
    // (tst_windows_platform tries those it can make).
    if ((kind != "none" && kind != "file") || sizeLimit > 0)
        QSKIP("Linux's case");
#endif
    QTemporaryDir folder, elsewhere;
    const QString listPath = folder.filePath(listName);
    const QString other = elsewhere.filePath(QStringLiteral("other.txt"));
    if (kind == "file" || kind == "link") {
        const QString file = kind == "file" ? listPath : other;
        QVERIFY(writeFileContents(file, bytes));
        QVERIFY(chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    }
#ifdef Q_OS_WIN
    // The mode there is the read-only attribute; a list that takes the line is hidden and
    // writable.
    DescriptionList::add(folder.filePath(savedName), Url);
    QCOMPARE(folderEntries(folder.path()), QStringList{listName});
    QCOMPARE(fileContents(listPath), bytesAfter);
    if (bytesAfter != bytes)
        QCOMPARE(fileAttributes(listPath), DWORD(FILE_ATTRIBUTE_HIDDEN));
    Q_UNUSED(modeAfter)
#else
    if (kind == "link" || kind == "dangling link")
        QVERIFY(QFile::link(other, listPath));
    if (kind == "fifo")
        QVERIFY(mkfifo(QFile::encodeName(listPath).constData(), 0644) == 0);
    const QString kindBefore = entryKind(listPath);

    {
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.emplace(rlim_t(sizeLimit));
        DescriptionList::add(folder.filePath(savedName), Url);
    }

    if (kind == "none") {
        QCOMPARE(folderEntries(folder.path()), QStringList{listName});
        QCOMPARE(entryKind(listPath), QStringLiteral("file"));
    } else {
        // Nothing made beside it, and it is what it was: a link is not replaced by a file.
        QCOMPARE(folderEntries(folder.path()), QStringList{listName});
        QCOMPARE(entryKind(listPath), kindBefore);
    }
    const QString file = kind.contains("link") ? other : listPath;
    if (kind != "fifo") {
        QCOMPARE(fileContents(file), bytesAfter);
        QCOMPARE(fileMode(file), modeAfter);
    }
#endif
}

QTEST_GUILESS_MAIN(tst_descriptionlist)
#include "tst_descriptionlist.moc"
