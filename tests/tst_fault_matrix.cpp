// Every fault of the server, the disk or the person that a download can meet, through the
// window's real path, and what it must leave behind: its report, the window at rest again, the
// file that stood at the target as it was, no temporary file beside it, and the description list
// untouched. A program that is ended during its download leaves the folder as it was too, or,
// killed where files cannot be unnamed, a hidden file that the next save removes.
//
// On Windows the same table runs but for the cases that only Linux has (FIFOs, set-user-ID
// bits, POSIX ACLs; symbolic links, which Wine does not make), with Windows' own: a file that
// another program holds open. The programs ended by signals, the frozen disks and the FUSE
// mounts are Linux's; tst_windows_target_file ends a program of Windows while it writes.
#include "Application.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "support/FileContents.h"
#include "support/FileStatus.h"
#include "support/frmMainTestAccess.h"
#include "support/Steps.h"
#include "support/TestBody.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <functional>
#include <memory>
#include <optional>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_WIN
#include "platform/windows/WindowsPath.h"
#include "support/WindowsFileAttributes.h"

#include <windows.h>
#else
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <mutex>
#include <QElapsedTimer>
#include <QProcess>
#include <QStorageInfo>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#endif

using Reply = TestHttpServer::Reply;

namespace {

struct Route {
    QByteArray target;
    Reply reply;
};

// What is wrong on the disk side; Sound for the other faults. FolderGoesAway: the target's
// folder is there at the start and is removed once the first block shows. "Other" is a file
// outside the folder that a link at the target or the list leads to. TargetHeldOpen: another
// program holds the old file, letting others read and write it but not delete it, as an editor
// may; TargetHeldDuringTheTransfer: it comes to hold it once the first block shows.
enum class Disk {
    Sound,
    MissingFolder,
    FolderAtTarget,
    FolderGoesAway,
    Full,
    TargetReadOnly,
    TargetHeldOpen,
    TargetHeldDuringTheTransfer,
    TargetIsFifo,
    TargetLinksToDevice,
    TargetLinksToOther,
    TargetLinksToTheList,
    TargetNameOf255Bytes,
    TargetRunsAsItsOwner,
    TargetWithAcl,
    FolderWithDefaultAcl,
    TargetIsTheList,
    ListReadOnly,
    ListIsFolder,
    ListLinksToOther,
    ListHardLinkedToOther,
    ListDangling,
    ListIsFifo,
    ListLastLineUnended
};
// When the person presses Esc, if at all.
enum class Esc { Never, BeforeTheFirstBlock, OnceTheFirstBlockShows };

const QString DownloadFailed = QStringLiteral("Не удалось скачать файл.");
const QString SaveFailed = QStringLiteral("Не удалось сохранить скаченный файл.");
const QByteArray OldPicture = "the picture that was there before";
const QByteArray EarlierLines = "\"old.jpg\"  http://example.org/old.jpg\r\n";
const QString TargetName = QStringLiteral("a.jpg");
const QString ListName = QStringLiteral("Descript.ion");
const QByteArray OtherBytes = "another file of the user's";
// Larger than the small file system of the full-disk case, and several blocks long.
constexpr qsizetype BodySize = 512 * 1024;
// How long the window's downloads wait for a silent server: the stall row waits it out.
constexpr int SilenceLimitMs = 3000;

// The old file's mode.
constexpr int OldMode = 0600;

// Where a row's disk case puts things: the target, the folder's description list, and a file
// outside the folder that a link may lead to.
struct Places {
    QString target;
    QString list;
    QString other;
};

// What a row's disk case puts on the disk before the download, and what it expects of a good
// save afterwards; everything else must stay as it was.
struct Scene {
    // Why the case cannot run on this system; null where it can. Where `shows` is given, it
    // tells once the case stands whether this machine shows its fault (an account that may
    // write any file shows no read-only one).
    const char* notHere = nullptr;
    std::function<bool(const Places&)> shows;
    // Where the file is saved, a folder in the test's folder; empty: the test's folder itself.
    QString saveFolder;
    bool saveFolderMade = true;
    // The save folder is removed once the first block shows.
    bool folderGoesAway = false;
    // The test's folder is a file system too small for the body.
    bool smallDisk = false;
    QString targetName = TargetName;
    // The old picture stands at the target, with this mode.
    bool oldFileAtTarget = true;
    int oldMode = OldMode;
    // The list's bytes; null: no list is written.
    QByteArray listBefore = EarlierLines;
    // What else the case puts in place, once the above stands.
    std::function<bool(const Places&)> prepare;
    // What happens to the disk once the first block of the body shows; the server holds the
    // rest until then.
    std::function<bool(const Places&)> onceTheFirstBlockShows;
    // After a good save, what the list holds (null: its lines and the new one) and what the
    // other file holds (null: as before).
    QByteArray listAfterSave;
    QByteArray otherAfterSave;
};

bool writeOther(const Places& places, int mode) {
    return writeFileContents(places.other, OtherBytes) && setFileMode(places.other, mode);
}

// A second name for the file, as ln gives it.
bool hardLink(const QString& file, const QString& name) {
#ifdef Q_OS_WIN
    return CreateHardLinkW(WindowsPath::wide(name).c_str(), WindowsPath::wide(file).c_str(),
                           nullptr);
#else
    return link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

#ifdef Q_OS_WIN

// Another program's hold on a file from hold() on, as long as it lives: it reads the file, and
// lets others read and write it but not delete or rename it, as an editor may.
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool hold(const QString& path) {
        m_handle =
            CreateFileW(WindowsPath::wide(path).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        return m_handle != INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

#else

bool setAcl(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("setfacl"), arguments) == 0;
}

bool makeFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

#endif

// Each system's own cases first, then those that both have.
Scene sceneOf(Disk disk) {
    Scene scene;
    switch (disk) {
#ifdef Q_OS_WIN
    case Disk::TargetHeldOpen:
        scene.prepare = [held = std::make_shared<HeldFile>()](const Places& places) {
            return held->hold(places.target);
        };
        break;
    case Disk::TargetHeldDuringTheTransfer:
        scene.onceTheFirstBlockShows = [held = std::make_shared<HeldFile>()](const Places& places) {
            return held->hold(places.target);
        };
        break;
    case Disk::FolderGoesAway:
        scene.notHere = "Windows removes no folder that holds an open file";
        break;
    case Disk::TargetIsFifo:
    case Disk::ListIsFifo:
        scene.notHere = "Windows has no FIFOs";
        break;
    case Disk::TargetLinksToDevice:
    case Disk::TargetLinksToOther:
    case Disk::TargetLinksToTheList:
    case Disk::ListLinksToOther:
    case Disk::ListDangling:
        scene.notHere = "Wine makes no symbolic links, and Windows only with a privilege";
        break;
    case Disk::TargetRunsAsItsOwner:
        scene.notHere = "Windows has no set-user-ID or set-group-ID bits";
        break;
    case Disk::TargetWithAcl:
    case Disk::FolderWithDefaultAcl:
        scene.notHere = "POSIX ACLs are Linux's";
        break;
#else
    case Disk::TargetHeldOpen:
    case Disk::TargetHeldDuringTheTransfer:
        scene.notHere = "Linux replaces a file that another program holds open";
        break;
    case Disk::FolderGoesAway:
        scene.saveFolder = QStringLiteral("sub");
        scene.folderGoesAway = true;
        scene.oldFileAtTarget = false;
        scene.onceTheFirstBlockShows = [](const Places& places) {
            return QDir(QFileInfo(places.target).path()).removeRecursively();
        };
        break;
    case Disk::TargetIsFifo:
        scene.oldFileAtTarget = false;
        scene.prepare = [](const Places& places) { return makeFifo(places.target); };
        break;
    case Disk::TargetLinksToDevice:
        scene.oldFileAtTarget = false;
        scene.prepare = [](const Places& places) {
            return QFile::link(QStringLiteral("/dev/null"), places.target);
        };
        break;
    case Disk::TargetLinksToOther:
        scene.oldFileAtTarget = false;
        scene.prepare = [](const Places& places) {
            return writeOther(places, 0640) && QFile::link(places.other, places.target);
        };
        scene.otherAfterSave = testBody(BodySize);
        break;
    case Disk::TargetLinksToTheList:
        scene.oldFileAtTarget = false;
        scene.prepare = [](const Places& places) { return QFile::link(ListName, places.target); };
        scene.listAfterSave = testBody(BodySize);
        break;
    // The new file lets nobody do more than the old one did: it runs as nobody else, and the
    // group keeps its own entry of an ACL, not the ACL's mask; a folder's default ACL gives
    // nobody an entry of their own.
    case Disk::TargetRunsAsItsOwner:
        scene.oldMode = 06755;
        break;
    case Disk::TargetWithAcl:
        scene.oldMode = 0640;
        scene.prepare = [](const Places& places) {
            return setAcl({QStringLiteral("-m"), QStringLiteral("u:65534:rw-"), places.target});
        };
        break;
    case Disk::FolderWithDefaultAcl:
        scene.oldMode = 0640;
        scene.prepare = [](const Places& places) {
            return setAcl({QStringLiteral("-d"), QStringLiteral("-m"),
                           QStringLiteral("u:65534:rwx"), QFileInfo(places.target).path()});
        };
        break;
    // Another file behind the list is read-only, and must not be unlocked or written.
    case Disk::ListLinksToOther:
        scene.listBefore = QByteArray();
        scene.prepare = [](const Places& places) {
            return writeOther(places, 0440) && QFile::link(places.other, places.list);
        };
        break;
    case Disk::ListDangling:
        scene.listBefore = QByteArray();
        scene.prepare = [](const Places& places) { return QFile::link(places.other, places.list); };
        break;
    case Disk::ListIsFifo:
        scene.listBefore = QByteArray();
        scene.prepare = [](const Places& places) { return makeFifo(places.list); };
        break;
#endif
    case Disk::Sound:
        break;
    case Disk::MissingFolder:
        scene.saveFolder = QStringLiteral("missing");
        scene.saveFolderMade = false;
        scene.oldFileAtTarget = false;
        break;
    case Disk::FolderAtTarget:
        scene.oldFileAtTarget = false;
        scene.prepare = [](const Places& places) { return QDir().mkdir(places.target); };
        break;
    case Disk::Full:
        scene.smallDisk = true;
        break;
    // A file that the user may not write is not replaced either, which is told before the
    // request; an account that may write any file (root, and Wine run by root) shows none.
    case Disk::TargetReadOnly:
        scene.oldMode = 0444;
        scene.notHere = "this account may write a read-only file";
        scene.shows = [](const Places& places) {
            return !QFile(places.target).open(QIODevice::WriteOnly | QIODevice::Append);
        };
        break;
    case Disk::TargetNameOf255Bytes:
        scene.targetName = QString(251, u'a') + QStringLiteral(".jpg");
        break;
    case Disk::TargetIsTheList:
        scene.targetName = ListName;
        scene.oldFileAtTarget = false;
        scene.listAfterSave = testBody(BodySize);
        break;
    case Disk::ListReadOnly:
        scene.prepare = [](const Places& places) {
            return QFile::setPermissions(places.list, QFile::ReadOwner | QFile::ReadGroup);
        };
        break;
    case Disk::ListIsFolder:
        scene.listBefore = QByteArray();
        scene.prepare = [](const Places& places) { return QDir().mkdir(places.list); };
        break;
    case Disk::ListHardLinkedToOther:
        scene.listBefore = QByteArray();
        scene.prepare = [](const Places& places) {
            return writeOther(places, 0440) && hardLink(places.other, places.list);
        };
        scene.listAfterSave = OtherBytes;
        break;
    case Disk::ListLastLineUnended:
        scene.listBefore = EarlierLines.chopped(2);
        break;
    }
    return scene;
}

Reply cutAfter(qint64 bytes, TestHttpServer::Framing framing, TestHttpServer::Ending ending) {
    Reply reply = Reply::ok(testBody(BodySize));
    reply.framing = framing;
    reply.cutAfter = bytes;
    reply.ending = ending;
    return reply;
}

#ifndef Q_OS_WIN

// A small ext4 file system of its own on a loop device, mounted at the folder, which the test
// freezes as a disk that stops answering. It is thawed again whatever happens, by a watchdog at
// the latest, so that a program that waits for the disk fails its steps instead of hanging.
class FreezableDisk {
public:
    FreezableDisk(const QString& folder, const QString& image) : m_folder(folder) {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64{64} * 1024 * 1024))
            return;
        file.close();
        m_mounted = QProcess::execute(QStringLiteral("mkfs.ext4"),
                                      {QStringLiteral("-q"), QStringLiteral("-F"), image}) == 0 &&
                    QProcess::execute(
                        QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("loop,noatime"), image, folder}) == 0;
        if (m_mounted)
            m_descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    }
    ~FreezableDisk() {
        thaw();
        if (m_watchdog.joinable())
            m_watchdog.join();
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (m_mounted)
            umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FreezableDisk(const FreezableDisk&) = delete;
    FreezableDisk& operator=(const FreezableDisk&) = delete;

    bool mounted() const { return m_descriptor >= 0; }

    bool freeze() {
        if (ioctl(m_descriptor, FIFREEZE, 0) != 0)
            return false;
        std::unique_lock lock(m_mutex);
        m_frozen = true;
        if (!m_watchdog.joinable())
            m_watchdog = std::thread([this] {
                std::unique_lock waiting(m_mutex);
                if (!m_thawed.wait_for(waiting, WatchdogLimit, [this] { return !m_frozen; }))
                    thawLocked();
            });
        return true;
    }
    void thaw() {
        std::unique_lock lock(m_mutex);
        thawLocked();
    }
    bool frozen() const {
        std::unique_lock lock(m_mutex);
        return m_frozen;
    }

private:
    // Long past any answer that comes at once.
    static constexpr auto WatchdogLimit = std::chrono::seconds(20);

    void thawLocked() {
        if (m_frozen)
            ioctl(m_descriptor, FITHAW, 0);
        m_frozen = false;
        m_thawed.notify_all();
    }

    QString m_folder;
    bool m_mounted = false;
    int m_descriptor = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_thawed;
    bool m_frozen = false;
    std::thread m_watchdog;
};

// Whether the folder's file system keeps an origin mark at all.
bool keepsMarks(const QString& folder) {
    const QString probe = folder + QStringLiteral("/mark probe");
    const bool kept =
        writeFileContents(probe, {}) &&
        setxattr(QFile::encodeName(probe).constData(), "user.xdg.origin.url", "x", 1, 0) == 0;
    QFile::remove(probe);
    return kept;
}

// When the disk stops answering.
enum class Freeze { BeforeTheSave, OnceTheFirstBlockShows, OnceTheHeldPartShows };
// How long the disk stays frozen before the person or the test acts.
constexpr int FrozenMs = 300;

// A FUSE file system over a folder of its own, mounted at the folder given, as long as it lives:
// one without unnamed files, as NFS and CIFS mounts are.
class FuseMount {
public:
    explicit FuseMount(const QString& folder) : m_folder(folder) {
        m_fuse.start(QStringLiteral("bindfs"), {QStringLiteral("-f"), m_underneath.path(), folder});
        if (!m_fuse.waitForStarted()) {
            whyNot = "bindfs is not installed";
            return;
        }
        const bool mounted = QTest::qWaitFor(
            [&] { return QStorageInfo(folder).fileSystemType().startsWith("fuse"); }, 5000);
        if (!mounted)
            whyNot = "this machine lets the test mount no FUSE file system";
    }
    ~FuseMount() {
        if (m_fuse.state() == QProcess::NotRunning)
            return;
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        m_fuse.waitForFinished();
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    // Why nothing is mounted; null when it is.
    const char* whyNot = nullptr;

private:
    QString m_folder;
    QTemporaryDir m_underneath;
    QProcess m_fuse;
};

// A download through the window in a program of its own, from a server that holds once part of
// the body is out; started when the program has written that part.
class HeldDownload {
public:
    HeldDownload(const QProcessEnvironment& environment, const QString& target) {
        TestHttpServer::Reply held = TestHttpServer::Reply::ok(testBody(BodySize));
        held.holdAfter = 64 * 1024;
        m_server.route("/a.jpg", held);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(CHILD_PROGRAM), {m_server.url("/a.jpg"), target});
    }
    ~HeldDownload() {
        m_server.release();
        child.kill();
        child.waitForFinished();
    }
    HeldDownload(const HeldDownload&) = delete;
    HeldDownload& operator=(const HeldDownload&) = delete;

    bool started() {
        return child.waitForStarted() && child.waitForReadyRead(10000) &&
               child.readLine() == "progress\n";
    }
    bool end(int signal) {
        return ::kill(pid_t(child.processId()), signal) == 0 && child.waitForFinished(10000);
    }

    QProcess child;

private:
    TestHttpServer m_server;
};

QProcessEnvironment offscreenEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

#endif

} // namespace

Q_DECLARE_METATYPE(QList<Route>)
Q_DECLARE_METATYPE(Disk)
Q_DECLARE_METATYPE(Esc)
#ifndef Q_OS_WIN
Q_DECLARE_METATYPE(Freeze)
#endif

class tst_fault_matrix : public QObject {
    Q_OBJECT
public:
    // Whether the test has a mount namespace of its own, in which it may mount a small file
    // system.
    explicit tst_fault_matrix(bool ownMounts) : m_ownMounts(ownMounts) {}

private slots:
    void faultLeavesNothingChanged_data();
    void faultLeavesNothingChanged();
    void endedDuringTheTransfer_data();
    void endedDuringTheTransfer();
    void frozenDiskHoldsNothing_data();
    void frozenDiskHoldsNothing();
    void renamedFolderKeepsFileMarkAndLine();
    void leftoversOfAKilledCopyGo();
    void stoppedAndContinued();

private:
    bool m_ownMounts;
};

void tst_fault_matrix::faultLeavesNothingChanged_data() {
    using Framing = TestHttpServer::Framing;
    using Ending = TestHttpServer::Ending;
    // The download asks for the first target; none: it asks a port where nothing listens.
    QTest::addColumn<QList<Route>>("routes");
    QTest::addColumn<Disk>("disk");
    QTest::addColumn<Esc>("esc");
    QTest::addColumn<bool>("sent");       // whether the request reaches the server
    QTest::addColumn<QString>("report");  // the report's message; empty: saved, the question
    QTest::addColumn<QString>("because"); // what the report's details must tell

    const Reply good = Reply::ok(testBody(BodySize));
    Reply hugeLength = cutAfter(BodySize, Framing::ContentLength, Ending::Close);
    hugeLength.contentLength = 1000000000000000;
    Reply endless = Reply::ok(testBody(BodySize));
    endless.endless = true;
    endless.framing = Framing::Chunked;
    endless.blockSize = 64 * 1024;
    // Held until the person has acted.
    Reply heldAtOnce = good;
    heldAtOnce.holdAfter = 0;
    Reply heldAfterABlock = good;
    heldAfterABlock.holdAfter = 1024;

    QTest::newRow("connection refused") << QList<Route>{} << Disk::Sound << Esc::Never << false
                                        << DownloadFailed << "Не удаётся соединиться с сервером.";
    QTest::newRow("cut short of its Content-Length")
        << QList<Route>{{"/a.jpg", cutAfter(1000, Framing::ContentLength, Ending::Close)}}
        << Disk::Sound << Esc::Never << true << DownloadFailed << "bytes remaining";
    QTest::newRow("chunked body cut short")
        << QList<Route>{{"/a.jpg", cutAfter(1000, Framing::Chunked, Ending::Close)}} << Disk::Sound
        << Esc::Never << true << DownloadFailed << "outstanding read data";
    QTest::newRow("connection reset")
        << QList<Route>{{"/a.jpg", cutAfter(1000, Framing::ContentLength, Ending::Reset)}}
        << Disk::Sound << Esc::Never << true << DownloadFailed << "Connection reset";
    QTest::newRow("stall") << QList<Route>{{"/a.jpg",
                                            cutAfter(1000, Framing::ContentLength, Ending::Stall)}}
                           << Disk::Sound << Esc::Never << true << DownloadFailed
                           << "ничего не пришло";
    QTest::newRow("404") << QList<Route>{{"/a.jpg", Reply::error(404)}} << Disk::Sound << Esc::Never
                         << true << DownloadFailed << "404 Not Found";
    QTest::newRow("500") << QList<Route>{{"/a.jpg", Reply::error(500)}} << Disk::Sound << Esc::Never
                         << true << DownloadFailed << "500";
    // An answer without content would only empty the old file.
    for (const int status : {204, 205}) {
        Reply noContent = Reply::ok({});
        noContent.status = status;
        QTest::addRow("%d", status)
            << QList<Route>{{"/a.jpg", noContent}} << Disk::Sound << Esc::Never << true
            << DownloadFailed << QStringLiteral("HTTP/1.1 %1").arg(status);
    }
    // Neither a part of the file nor word that it has not changed is the file.
    Reply partial = Reply::ok(testBody(1000));
    partial.status = 206;
    partial.headers.append(
        {QByteArray("Content-Range"), "bytes 0-999/" + QByteArray::number(BodySize)});
    QTest::newRow("206") << QList<Route>{{"/a.jpg", partial}} << Disk::Sound << Esc::Never << true
                         << DownloadFailed << "HTTP/1.1 206 Partial Content";
    Reply notModified = Reply::ok({});
    notModified.status = 304;
    QTest::newRow("304") << QList<Route>{{"/a.jpg", notModified}} << Disk::Sound << Esc::Never
                         << true << DownloadFailed << "HTTP/1.1 304 Not Modified";
    QTest::newRow("redirect loop")
        << QList<Route>{{"/a.jpg", Reply::redirect("/b.jpg")},
                        {"/b.jpg", Reply::redirect("/a.jpg")}}
        << Disk::Sound << Esc::Never << true << DownloadFailed << "redirects";
    QTest::newRow("redirect to another scheme")
        << QList<Route>{{"/a.jpg", Reply::redirect("ftp://127.0.0.1/a.jpg")}} << Disk::Sound
        << Esc::Never << true << DownloadFailed << "ftp";
    QTest::newRow("redirect to file:")
        << QList<Route>{{"/a.jpg", Reply::redirect("file:///etc/passwd")}} << Disk::Sound
        << Esc::Never << true << DownloadFailed << "\"file\"";
    QTest::newRow("line break in the URL")
        << QList<Route>{{"/a.jpg\r\nX-Injected: 1", good}} << Disk::Sound << Esc::Never << false
        << DownloadFailed << "U+000D";
    QTest::newRow("Content-Length of 10^15")
        << QList<Route>{{"/a.jpg", hugeLength}} << Disk::Sound << Esc::Never << true
        << DownloadFailed << "bytes remaining";
    QTest::newRow("Esc before the first block")
        << QList<Route>{{"/a.jpg", heldAtOnce}} << Disk::Sound << Esc::BeforeTheFirstBlock << true
        << DownloadFailed << "Скачивание отменено.";
    QTest::newRow("endless body, Esc")
        << QList<Route>{{"/a.jpg", endless}} << Disk::Sound << Esc::OnceTheFirstBlockShows << true
        << DownloadFailed << "Скачивание отменено.";

    QTest::newRow("missing folder") << QList<Route>{{"/a.jpg", good}} << Disk::MissingFolder
                                    << Esc::Never << false << SaveFailed << "";
    QTest::newRow("folder where the file should be")
        << QList<Route>{{"/a.jpg", good}} << Disk::FolderAtTarget << Esc::Never << false
        << SaveFailed << "";
    QTest::newRow("folder removed during the transfer")
        << QList<Route>{{"/a.jpg", heldAfterABlock}} << Disk::FolderGoesAway << Esc::Never << true
        << SaveFailed << "";
    QTest::newRow("no space left") << QList<Route>{{"/a.jpg", good}} << Disk::Full << Esc::Never
                                   << true << SaveFailed << "На диске не хватает места.";
    QTest::newRow("read-only file at the target")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetReadOnly << Esc::Never << false
        << SaveFailed << "Нет прав на запись";
    // Another program that holds the old file keeps it from being replaced: before the request
    // where it holds it already, at the end where it comes to hold it meanwhile.
    QTest::newRow("target held open by another program")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetHeldOpen << Esc::Never << false
        << SaveFailed << "Файл открыт в другой программе";
    QTest::newRow("target held by another program during the transfer")
        << QList<Route>{{"/a.jpg", heldAfterABlock}} << Disk::TargetHeldDuringTheTransfer
        << Esc::Never << true << SaveFailed << "Файл открыт в другой программе";
    // What stands at the target is replaced only when it is a file: anything else is refused
    // before the request, and a link to a file is written through and stays a link.
    QTest::newRow("FIFO at the target")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetIsFifo << Esc::Never << false << SaveFailed
        << "именованный канал (FIFO)";
    QTest::newRow("link to a device at the target")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetLinksToDevice << Esc::Never << false
        << SaveFailed << "ссылка на устройство";
    QTest::newRow("link to another file at the target")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetLinksToOther << Esc::Never << true
        << QString() << "";
    // The list under another name keeps the server's bytes: no line is added to it.
    QTest::newRow("link to the description list at the target")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetLinksToTheList << Esc::Never << true
        << QString() << "";
    QTest::newRow("target name of 255 bytes")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetNameOf255Bytes << Esc::Never << true
        << QString() << "";
    QTest::newRow("set-user-ID and set-group-ID file at the target")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetRunsAsItsOwner << Esc::Never << true
        << QString() << "";
    QTest::newRow("file with an ACL at the target")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetWithAcl << Esc::Never << true << QString()
        << "";
    QTest::newRow("folder with a default ACL")
        << QList<Route>{{"/a.jpg", good}} << Disk::FolderWithDefaultAcl << Esc::Never << true
        << QString() << "";
    // A downloaded list keeps the server's bytes: no line is added to it.
    QTest::newRow("saved as the description list")
        << QList<Route>{{"/a.jpg", good}} << Disk::TargetIsTheList << Esc::Never << true
        << QString() << "";
    // The list's own faults are silent: the file is saved, and the question comes.
    QTest::newRow("read-only description list")
        << QList<Route>{{"/a.jpg", good}} << Disk::ListReadOnly << Esc::Never << true << QString()
        << "";
    QTest::newRow("description list is a folder")
        << QList<Route>{{"/a.jpg", good}} << Disk::ListIsFolder << Esc::Never << true << QString()
        << "";
    // Only the folder's own file is the list: another file behind a link is neither written
    // nor made writable, and nothing is made where a dangling link points.
    QTest::newRow("description list links to another file")
        << QList<Route>{{"/a.jpg", good}} << Disk::ListLinksToOther << Esc::Never << true
        << QString() << "";
    QTest::newRow("description list is a hard link to another file")
        << QList<Route>{{"/a.jpg", good}} << Disk::ListHardLinkedToOther << Esc::Never << true
        << QString() << "";
    QTest::newRow("description list is a dangling link")
        << QList<Route>{{"/a.jpg", good}} << Disk::ListDangling << Esc::Never << true << QString()
        << "";
    QTest::newRow("description list is a FIFO")
        << QList<Route>{{"/a.jpg", good}} << Disk::ListIsFifo << Esc::Never << true << QString()
        << "";
    QTest::newRow("last line of the list not ended")
        << QList<Route>{{"/a.jpg", good}} << Disk::ListLastLineUnended << Esc::Never << true
        << QString() << "";
}

void tst_fault_matrix::faultLeavesNothingChanged() {
    QFETCH(QList<Route>, routes);
    QFETCH(Disk, disk);
    QFETCH(Esc, esc);
    QFETCH(bool, sent);
    QFETCH(QString, report);
    QFETCH(QString, because);

    // Made before the scene, which may hold a file in them until it goes.
    std::optional<QTemporaryDir> temporary;
    QTemporaryDir elsewhere;
    const Scene scene = sceneOf(disk);
    if (scene.notHere && !scene.shows)
        QSKIP(scene.notHere);
#ifdef Q_OS_WIN
    // Wine's server opens the files, and it sees no file system that the test could mount:
    // tests/support/with-small-disk.sh mounts the small one around the whole test, for Wine's
    // server too, at VEXMOR_SMALL_DISK (a Linux path; Wine's drive Z: is the Linux root).
    const QString smallDisk = qEnvironmentVariable("VEXMOR_SMALL_DISK");
    if (scene.smallDisk && smallDisk.isEmpty())
        QSKIP("no small file system was mounted around the test");
    if (scene.smallDisk)
        temporary.emplace(QStringLiteral("Z:") + smallDisk + QStringLiteral("/XXXXXX"));
#endif
    if (!temporary)
        temporary.emplace();
    QVERIFY(temporary->isValid() && elsewhere.isValid());
    const QString folder = temporary->path();
#ifndef Q_OS_WIN
    if (scene.smallDisk) {
        if (!m_ownMounts ||
            mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("this machine lets the test mount no small file system");
    }
    const auto unmount = qScopeGuard([&] {
        if (scene.smallDisk)
            umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    });
#endif

    // What stands in the folder before: the old file at the target and a description list with
    // a line of its own, unless the case puts something else there.
    const QString saveFolder =
        scene.saveFolder.isEmpty() ? folder : folder + u'/' + scene.saveFolder;
    const Places places{saveFolder + u'/' + scene.targetName, folder + u'/' + ListName,
                        elsewhere.filePath(QStringLiteral("other"))};
    if (scene.saveFolderMade && saveFolder != folder)
        QVERIFY(QDir(folder).mkdir(scene.saveFolder));
    if (scene.oldFileAtTarget) {
        QVERIFY(writeFileContents(places.target, OldPicture));
        QVERIFY(setFileMode(places.target, scene.oldMode));
    }
    if (!scene.listBefore.isNull())
        QVERIFY(writeFileContents(places.list, scene.listBefore));
    if (scene.prepare)
        QVERIFY(scene.prepare(places));
    if (scene.shows && !scene.shows(places))
        QSKIP(scene.notHere);
    const QString targetKind = entryKind(places.target);
    const int targetMode = fileMode(places.target);
    const QByteArray targetAcl = accessAcl(places.target);
    const QString listKind = entryKind(places.list);
    // A FIFO is never opened: that would wait for a writer.
    const QByteArray listBefore = listKind == "file" ? fileContents(places.list) : QByteArray();
    const QString otherKind = entryKind(places.other);
    const QByteArray otherBefore = fileContents(places.other);
    const int otherMode = fileMode(places.other);
    // Afterwards the folder holds what it holds now, but for a folder that goes away.
    QStringList entriesAfter = folderEntries(folder);
    if (scene.folderGoesAway)
        entriesAfter.removeOne(scene.saveFolder);

    WindowFixture f;
    QVERIFY(f.waitExposed());
    f.dialogs.messageAnswer = false;
    frmMainTestAccess::setSilenceLimit(f.window, SilenceLimitMs);
    TestHttpServer server;
    for (const Route& route : std::as_const(routes))
        server.route(route.target, route.reply);
    // The person presses Esc, or the disk changes, at its moment of the download; then the
    // server goes on.
    const auto letTheServerGoOn = [&] { server.release(); };
    if (esc == Esc::BeforeTheFirstBlock)
        f.pressEscWhen([&] { return server.requestCount() > 0; }, letTheServerGoOn);
    if (esc == Esc::OnceTheFirstBlockShows)
        f.pressEscWhen([&] { return f.showsProgress(); }, letTheServerGoOn);
    Steps world;
    if (scene.onceTheFirstBlockShows) {
        world.add([&] { return f.looksBusy() && f.showsProgress(); },
                  [&] {
                      QVERIFY(scene.onceTheFirstBlockShows(places));
                      server.release();
                  });
        world.start();
    }
    // A server that is gone leaves a port where nothing listens.
    const QString url =
        routes.isEmpty() ? TestHttpServer().url("/a.jpg") : server.url(routes.first().target);
#ifdef Q_OS_WIN
    // Wine ends a connection closed with a linger time of 0 as any other, where Windows resets
    // it: libcurl sees the transfer end early.
    if (!routes.isEmpty() && routes.first().reply.ending == TestHttpServer::Ending::Reset &&
        underWine())
        because = QStringLiteral("bytes remaining");
#endif
    f.downloadDirect(url, places.target);

    QCOMPARE(f.pressed(), esc != Esc::Never);
    QVERIFY(world.done());
    QVERIFY(f.atRestAtEveryDialog());
    QVERIFY(f.window.isVisible());
    if (!sent) {
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(f.progressCaptions().isEmpty());
    }
    const bool saved = report.isEmpty();
    // The target is of its kind still: a file, the link kept, the FIFO left alone.
    QCOMPARE(entryKind(places.target), saved && targetKind == "none" ? "file" : targetKind);
    // The old file's mode and ACL are kept by the file that replaces it, as by a failure; only
    // the new bytes never run as anyone else.
    if (scene.oldFileAtTarget) {
        QCOMPARE(fileMode(places.target), saved ? targetMode & ~SetIdBits : targetMode);
        QCOMPARE(accessAcl(places.target), targetAcl);
    }
    if (saved) {
        QCOMPARE(f.dialogs.order, (QStringList{"save", "message"}));
        QCOMPARE(fileContents(places.target), testBody(BodySize));
    } else {
        QCOMPARE(f.dialogs.order, (QStringList{"save", "report"}));
        const ScriptedDialogs::Report& shown = f.dialogs.reports[0];
        QCOMPARE(shown.caption, Application::title());
        QCOMPARE(shown.message, report);
        QVERIFY2(!shown.details.isEmpty() && shown.details.contains(because),
                 qPrintable(shown.details));
        if (targetKind == "folder")
            QVERIFY(folderEntries(places.target).isEmpty());
        if (scene.oldFileAtTarget) {
            QCOMPARE(fileContents(places.target), OldPicture);
            QVERIFY(originMark(places.target).isEmpty());
        }
    }
    // Nothing new beside the target: no temporary file, no folder made for it. A file that was
    // given up goes in the background, once the disk lets it: where it has a name meanwhile
    // (Windows), it may still be there when the report comes.
    QTRY_COMPARE(folderEntries(folder), entriesAfter);
    // The list as it was, of its kind; a line for the saved file only where the case says so.
    QCOMPARE(entryKind(places.list), listKind);
    const QByteArray line = '"' + scene.targetName.toUtf8() + "\"  " + url.toUtf8() + "\r\n";
    if (listKind == "folder")
        QVERIFY(folderEntries(places.list).isEmpty());
    else if (listKind == "file")
        QCOMPARE(fileContents(places.list), !saved                         ? listBefore
                                            : scene.listAfterSave.isNull() ? EarlierLines + line
                                                                           : scene.listAfterSave);
    // The other file: as it was, but where the download went through a link to it; its mode
    // as it was, and not made where a dangling link points.
    QCOMPARE(entryKind(places.other), otherKind);
    QCOMPARE(fileContents(places.other),
             saved && !scene.otherAfterSave.isNull() ? scene.otherAfterSave : otherBefore);
    QCOMPARE(fileMode(places.other), otherMode);
}

#ifdef Q_OS_WIN

// Linux's alone: what Windows does instead is told in each reason.
void tst_fault_matrix::endedDuringTheTransfer_data() {
    QSKIP("Linux's signals and FUSE mounts: tst_windows_target_file ends a program of Windows "
          "while it writes");
}

void tst_fault_matrix::endedDuringTheTransfer() {}

void tst_fault_matrix::frozenDiskHoldsNothing_data() {
    QSKIP("Linux's frozen file system (FIFREEZE)");
}

void tst_fault_matrix::frozenDiskHoldsNothing() {}

void tst_fault_matrix::renamedFolderKeepsFileMarkAndLine() {
    QSKIP("Windows renames no folder that holds an open file");
}

void tst_fault_matrix::leftoversOfAKilledCopyGo() {
    QSKIP("Windows deletes the file of a program that it ends, with the file's last handle");
}

void tst_fault_matrix::stoppedAndContinued() {
    QSKIP("Linux's SIGSTOP and SIGCONT");
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tst_fault_matrix test(false);
    return QTest::qExec(&test, argc, argv);
}

#else

void tst_fault_matrix::endedDuringTheTransfer_data() {
    QTest::addColumn<int>("signal");        // 0: the connection to the display is lost
    QTest::addColumn<bool>("unnamedFiles"); // false: on a file system without them (FUSE)
    const struct {
        const char* name;
        int number;
    } endings[] = {{"SIGKILL", SIGKILL},
                   {"SIGTERM", SIGTERM},
                   {"SIGHUP", SIGHUP},
                   {"SIGINT", SIGINT},
                   {"display lost", 0}};
    for (const auto& ending : endings) {
        QTest::addRow("%s", ending.name) << ending.number << true;
        // Only an unnamed file survives nothing at all; a named one is removed by the program,
        // or after SIGKILL by the next save (leftoversOfAKilledCopyGo).
        if (ending.number != SIGKILL)
            QTest::addRow("%s, no unnamed files", ending.name) << ending.number << false;
    }
}

void tst_fault_matrix::endedDuringTheTransfer() {
    QFETCH(int, signal);
    QFETCH(bool, unnamedFiles);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    std::optional<FuseMount> fuse;
    if (!unnamedFiles) {
        if (!m_ownMounts)
            QSKIP("this machine lets the test mount no file system");
        if (fuse.emplace(folder).whyNot)
            QSKIP(fuse->whyNot);
    }
    const QString target = folder + u'/' + TargetName;
    QVERIFY(writeFileContents(target, OldPicture));
    QVERIFY(writeFileContents(folder + u'/' + ListName, EarlierLines));
    const QStringList entriesBefore = folderEntries(folder);

    // The display that goes away, where it does.
    QProcess display;
    QProcessEnvironment environment = offscreenEnvironment();
    if (signal == 0) {
        display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(display.waitForReadyRead(10000), "Xvfb did not start");
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"),
                           u':' + QString::fromLatin1(display.readLine().trimmed()));
    }
    const auto stopDisplay = qScopeGuard([&] {
        display.kill();
        display.waitForFinished();
    });

    HeldDownload download(environment, target);
    QVERIFY2(download.started(), "the download shows no progress");
    // The file being written has no name, or its short hidden one.
    const QStringList during = folderEntries(folder);
    if (unnamedFiles) {
        QCOMPARE(during, entriesBefore);
    } else {
        QCOMPARE(during.size(), entriesBefore.size() + 1);
        QVERIFY2(during.filter(QStringLiteral(".vexmor-")).size() == 1,
                 qPrintable(during.join(u' ')));
    }

    if (signal == 0) {
        display.kill();
        QVERIFY(download.child.waitForFinished(10000));
    } else {
        QVERIFY(download.end(signal));
    }

    QCOMPARE(folderEntries(folder), entriesBefore);
    QCOMPARE(fileContents(target), OldPicture);
    QCOMPARE(fileContents(folder + u'/' + ListName), EarlierLines);
}

void tst_fault_matrix::frozenDiskHoldsNothing_data() {
    QTest::addColumn<Freeze>("freeze");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<qint64>("holdAfter"); // where the server waits until the disk is frozen
    QTest::addColumn<bool>("esc");         // pressed while the disk is frozen
    QTest::addColumn<bool>("heldShort");   // the caption stays short of the body while frozen
    QTest::newRow("held in the middle of the body")
        << Freeze::OnceTheFirstBlockShows << int(BodySize) << qint64{64 * 1024} << false << false;
    QTest::newRow("held at the end") << Freeze::OnceTheHeldPartShows << int(BodySize)
                                     << qint64{BodySize - 1024} << false << false;
    // The network waits for the disk instead of the program taking all it sends.
    QTest::newRow("held past the pause threshold")
        << Freeze::OnceTheFirstBlockShows << 16 * 1024 * 1024 << qint64{64 * 1024} << false << true;
    QTest::newRow("Esc while held, then released")
        << Freeze::OnceTheFirstBlockShows << int(BodySize) << qint64{64 * 1024} << true << false;
    QTest::newRow("Esc while held at the end, then released")
        << Freeze::OnceTheHeldPartShows << int(BodySize) << qint64{BodySize - 1024} << true
        << false;
    QTest::newRow("frozen before the file is made, Esc")
        << Freeze::BeforeTheSave << int(BodySize) << qint64{-1} << true << false;
}

// The window's thread never waits for the disk: while it is frozen the window stays busy (its
// caption standing still), and Esc is answered at once, the file given up in the background.
void tst_fault_matrix::frozenDiskHoldsNothing() {
    QFETCH(Freeze, freeze);
    QFETCH(int, bodySize);
    QFETCH(qint64, holdAfter);
    QFETCH(bool, esc);
    QFETCH(bool, heldShort);
    if (!m_ownMounts)
        QSKIP("this machine lets the test mount no file system");
    QTemporaryDir temporary, images;
    QVERIFY(temporary.isValid() && images.isValid());
    const QString folder = temporary.path();
    FreezableDisk disk(folder, images.filePath(QStringLiteral("disk.img")));
    if (!disk.mounted())
        QSKIP("this machine lets the test mount no file system of its own");
    const QString target = folder + u'/' + TargetName;
    const QString list = folder + u'/' + ListName;
    QVERIFY(writeFileContents(target, OldPicture));
    QVERIFY(writeFileContents(list, EarlierLines));
    const QStringList entriesBefore = folderEntries(folder);

    WindowFixture f;
    QVERIFY(f.waitExposed());
    f.dialogs.messageAnswer = false;
    frmMainTestAccess::setSilenceLimit(f.window, SilenceLimitMs);
    TestHttpServer server;
    const QByteArray body = testBody(bodySize);
    Reply reply = Reply::ok(body);
    reply.holdAfter = holdAfter;
    server.route("/a.jpg", reply);
    const QString heldPart =
        QStringLiteral("%1 / ").arg(tsFormatLong(holdAfter < 0 ? 0 : holdAfter));

    // What the window shows once the disk has been frozen for a while.
    QElapsedTimer sinceFrozen;
    bool lookedWhileFrozen = false;
    QString captionWhileFrozen;
    const auto frozenLongEnough = [&] {
        return sinceFrozen.isValid() && sinceFrozen.elapsed() >= FrozenMs;
    };
    const auto lookWhileFrozen = [&] {
        lookedWhileFrozen = disk.frozen() && f.looksBusy();
        captionWhileFrozen = f.window.windowTitle();
    };
    Steps world;
    if (freeze == Freeze::BeforeTheSave) {
        QVERIFY(disk.freeze());
        sinceFrozen.start();
    } else {
        world.add(
            [&] {
                return f.showsProgress() && (freeze == Freeze::OnceTheFirstBlockShows ||
                                             f.window.windowTitle().contains(heldPart));
            },
            [&] {
                QVERIFY(disk.freeze());
                sinceFrozen.start();
                server.release();
            });
    }
    if (esc) {
        f.pressEscWhen(frozenLongEnough, lookWhileFrozen);
    } else {
        world.add(frozenLongEnough, [&] {
            lookWhileFrozen();
            disk.thaw();
        });
    }
    world.start();
    const QString url = server.url("/a.jpg");
    f.downloadDirect(url, target);
    // Answered while the disk was still frozen.
    const bool answeredWhileFrozen = disk.frozen();
    disk.thaw();

    QVERIFY(world.done());
    QVERIFY(lookedWhileFrozen);
    QVERIFY(f.atRestAtEveryDialog());
    // Held back by the disk, the network waited: not all of the body came meanwhile.
    if (heldShort)
        QVERIFY2(
            !captionWhileFrozen.contains(u'[' + tsFormatLong(bodySize) + QStringLiteral(" / ")),
            qPrintable(captionWhileFrozen));
    if (!esc) {
        QCOMPARE(f.dialogs.order, (QStringList{"save", "message"}));
        QCOMPARE(fileContents(target), body);
        QCOMPARE(fileContents(list),
                 EarlierLines + '"' + TargetName.toUtf8() + "\"  " + url.toUtf8() + "\r\n");
        QCOMPARE(folderEntries(folder), entriesBefore);
        return;
    }
    QVERIFY(answeredWhileFrozen);
    QCOMPARE(f.dialogs.order, (QStringList{"save", "report"}));
    QCOMPARE(f.dialogs.reports[0].message, DownloadFailed);
    QCOMPARE(f.dialogs.reports[0].details, QStringLiteral("Скачивание отменено."));
    if (freeze == Freeze::BeforeTheSave)
        QCOMPARE(server.requestCount(), 0);
    // Once the disk answers, the file that was given up goes, and nothing else changes.
    QTRY_COMPARE(folderEntries(folder), entriesBefore);
    QCOMPARE(fileContents(target), OldPicture);
    QCOMPARE(fileContents(list), EarlierLines);
}

// The folder is renamed during the download: the file, its mark and its line stay together in
// it, and the question names the file where it is.
void tst_fault_matrix::renamedFolderKeepsFileMarkAndLine() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    QVERIFY(QDir(folder).mkdir(QStringLiteral("before")));
    const QString movedFolder = folder + QStringLiteral("/after");
    WindowFixture f;
    QVERIFY(f.waitExposed());
    f.dialogs.messageAnswer = false;
    TestHttpServer server;
    Reply held = Reply::ok(testBody(BodySize));
    held.holdAfter = 64 * 1024;
    server.route("/a.jpg", held);
    Steps world;
    world.add([&] { return f.showsProgress(); },
              [&] {
                  QVERIFY(QDir(folder).rename(QStringLiteral("before"), QStringLiteral("after")));
                  server.release();
              });
    world.start();
    const QString url = server.url("/a.jpg");
    f.downloadDirect(url, folder + QStringLiteral("/before/") + TargetName);

    QVERIFY(world.done());
    QCOMPARE(f.dialogs.order, (QStringList{"save", "message"}));
    QCOMPARE(folderEntries(folder), QStringList{"after"});
    QCOMPARE(folderEntries(movedFolder), (QStringList{ListName, TargetName}));
    const QString saved = movedFolder + u'/' + TargetName;
    QCOMPARE(fileContents(saved), testBody(BodySize));
    QCOMPARE(fileContents(movedFolder + u'/' + ListName),
             '"' + TargetName.toUtf8() + "\"  " + url.toUtf8() + "\r\n");
    // Where the file system holds no mark, there is none to look at.
    if (keepsMarks(folder))
        QCOMPARE(originMark(saved), url.toUtf8());
    QCOMPARE(f.dialogs.messages[0].text,
             QStringLiteral("Файл успешно сохранён под именем \"%1\". Открыть?").arg(saved));
}

// SIGKILL leaves the hidden file on a file system without unnamed files: the next save into the
// folder removes it, but not the file that another running copy still writes.
void tst_fault_matrix::leftoversOfAKilledCopyGo() {
    if (!m_ownMounts)
        QSKIP("this machine lets the test mount no file system");
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    FuseMount fuse(folder);
    if (fuse.whyNot)
        QSKIP(fuse.whyNot);
    const auto hiddenFiles = [&] {
        return folderEntries(folder).filter(QStringLiteral(".vexmor-"));
    };

    HeldDownload killed(offscreenEnvironment(), folder + QStringLiteral("/a.jpg"));
    QVERIFY2(killed.started(), "the download shows no progress");
    const QStringList leftover = hiddenFiles();
    QCOMPARE(leftover.size(), 1);
    HeldDownload running(offscreenEnvironment(), folder + QStringLiteral("/b.jpg"));
    QVERIFY2(running.started(), "the download shows no progress");
    QStringList stillWritten = hiddenFiles();
    stillWritten.removeOne(leftover.first());
    QCOMPARE(stillWritten.size(), 1);
    QVERIFY(killed.end(SIGKILL));
    QCOMPARE(hiddenFiles().size(), 2);

    WindowFixture f;
    QVERIFY(f.waitExposed());
    f.dialogs.messageAnswer = false;
    TestHttpServer server;
    server.route("/c.jpg", Reply::ok(testBody(BodySize)));
    f.downloadDirect(server.url("/c.jpg"), folder + QStringLiteral("/c.jpg"));
    QCOMPARE(f.dialogs.order, (QStringList{"save", "message"}));
    QCOMPARE(hiddenFiles(), stillWritten);

    QVERIFY(running.end(SIGTERM));
    QCOMPARE(folderEntries(folder), (QStringList{ListName, QStringLiteral("c.jpg")}));
}

void tst_fault_matrix::stoppedAndContinued() {
    // Stopped (Ctrl+Z, a debugger) for longer than the silence limit while the server goes on
    // sending, then continued: that time was not the server's silence.
    constexpr int ShortSilenceLimitMs = 2000;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(TargetName);
    QVERIFY(writeFileContents(target, OldPicture));
    TestHttpServer server;
    Reply held = Reply::ok(testBody(BodySize));
    held.holdAfter = 64 * 1024;
    server.route("/a.jpg", held);
    QProcess child;
    child.start(QStringLiteral(CHILD_PROGRAM),
                {server.url("/a.jpg"), target, QString::number(ShortSilenceLimitMs)});
    QVERIFY(child.waitForStarted());
    const auto released = qScopeGuard([&] { server.release(); });
    QVERIFY2(child.waitForReadyRead(10000) && child.readLine() == "progress\n",
             "the download shows no progress");
    // Stopped once it waits for the server again, rather than in the middle of the caption.
    QTest::qWait(ShortSilenceLimitMs / 10);
    const auto pid = pid_t(child.processId());
    QVERIFY(::kill(pid, SIGSTOP) == 0);
    server.release();
    QTest::qWait(ShortSilenceLimitMs * 2);
    QVERIFY(::kill(pid, SIGCONT) == 0);
    QVERIFY(child.waitForFinished(10000));
    QVERIFY2(fileContents(target) == testBody(BodySize), child.readAllStandardError().constData());
}

int main(int argc, char** argv) {
    // A mount namespace of the test's own, entered while no thread runs yet: the small file
    // system of the full-disk case stays private to the test and goes with it.
    const bool ownMounts = unshare(CLONE_NEWNS) == 0 &&
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication application(argc, argv);
    tst_fault_matrix test(ownMounts);
    return QTest::qExec(&test, argc, argv);
}

#endif

#include "tst_fault_matrix.moc"
