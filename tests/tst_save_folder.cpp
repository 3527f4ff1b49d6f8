// Where the Save As dialog opens, over two starts of the program (two processes), with a home,
// user folders and settings of the test's own.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The lines of one start of the dialog, which chooses `choice` (cancels when empty).
QStringList startDialog(const QString& home, const QString& choice) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // Started from a folder of its own, which the dialog must not open in.
    child.setWorkingDirectory(home + QStringLiteral("/started-here"));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(CHILD_PROGRAM),
                choice.isEmpty() ? QStringList() : QStringList{choice});
    if (!child.waitForFinished(60000))
        qWarning("the dialog did not end");
    return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList linesOf(const QStringList& lines, const QString& word) {
    QStringList values;
    for (const QString& line : lines) {
        if (line.startsWith(word + u' '))
            values << line.mid(word.size() + 1);
    }
    return values;
}

} // namespace

class tst_save_folder : public QObject {
    Q_OBJECT
private slots:
    void opensWhereTheUserSavedLast_data();
    void opensWhereTheUserSavedLast();
};

void tst_save_folder::opensWhereTheUserSavedLast_data() {
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("first");
    // The user folders in Russian, as a Russian desktop names them.
    const QStringList all{QStringLiteral("Рабочий стол"), QStringLiteral("Загрузки"),
                          QStringLiteral("Изображения")};
    QTest::newRow("Pictures") << all << QStringLiteral("Изображения");
    QTest::newRow("no Pictures: Downloads")
        << QStringList{QStringLiteral("Загрузки")} << QStringLiteral("Загрузки");
    QTest::newRow("neither: home") << QStringList{QStringLiteral("Рабочий стол")} << QString();
}

void tst_save_folder::opensWhereTheUserSavedLast() {
    QFETCH(QStringList, folders);
    QFETCH(QString, first);
    QTemporaryDir temporary;
    const QString home = temporary.path();
    QDir(home).mkpath(QStringLiteral(".config"));
    QDir(home).mkpath(QStringLiteral("started-here"));
    QDir(home).mkpath(QStringLiteral("elsewhere"));
    for (const QString& folder : folders)
        QDir(home).mkpath(folder);
    QFile userDirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    QVERIFY(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
                   "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/Изображения\"\n");
    userDirs.close();
    const QString firstFolder = first.isEmpty() ? home : home + u'/' + first;

    const QStringList firstStart = startDialog(home, {});
    QCOMPARE(linesOf(firstStart, QStringLiteral("folder")), QStringList{firstFolder});
    QCOMPARE(linesOf(firstStart, QStringLiteral("file")),
             QStringList{firstFolder + QStringLiteral("/picture.jpg")});
    QStringList places{QUrl::fromLocalFile(home).toString()};
    for (const QString& folder : {QStringLiteral("Рабочий стол"), QStringLiteral("Загрузки"),
                                  QStringLiteral("Изображения")}) {
        if (folders.contains(folder))
            places << QUrl::fromLocalFile(home + u'/' + folder).toString();
    }
    QCOMPARE(linesOf(firstStart, QStringLiteral("place")), places);
    // A cancelled dialog changes nothing.
    QCOMPARE(linesOf(startDialog(home, {}), QStringLiteral("folder")), QStringList{firstFolder});

    const QString chosen = home + QStringLiteral("/elsewhere/saved.jpg");
    QCOMPARE(linesOf(startDialog(home, chosen), QStringLiteral("chosen")), QStringList{chosen});

    // The next start opens where the user saved, with the name it proposes.
    const QStringList nextStart = startDialog(home, {});
    QCOMPARE(linesOf(nextStart, QStringLiteral("folder")),
             QStringList{home + QStringLiteral("/elsewhere")});
    QCOMPARE(linesOf(nextStart, QStringLiteral("file")),
             QStringList{home + QStringLiteral("/elsewhere/picture.jpg")});

    // A folder that has gone since is not opened: back to the first one.
    QVERIFY(QDir(home + QStringLiteral("/elsewhere")).removeRecursively());
    QCOMPARE(linesOf(startDialog(home, {}), QStringLiteral("folder")), QStringList{firstFolder});
}

QTEST_MAIN(tst_save_folder)
#include "tst_save_folder.moc"
