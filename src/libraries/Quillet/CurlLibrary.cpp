#include "libraries/Quillet/CurlLibrary.h"

#include "libraries/Quillet/FailureReasons.h"

#include <atomic>
#include <cstdlib>
#include <QCoreApplication>
#include <QLibrary>

namespace {

using Loaded = Result<CurlLibrary::Functions>;

Failure<> loadFailure(const QString& reason) {
    return failure(
        FailureReasons::withDetails(QStringLiteral("Не удаётся загрузить libcurl."), reason));
}

template <typename Function> bool resolve(QLibrary& library, const char* name, Function& function) {
    const QFunctionPointer symbol = library.resolve(name);
    function = reinterpret_cast<Function>(symbol);
    return symbol;
}

// The file is the build's choice for its platform: libcurl.so.4 where the system keeps it, or
// libcurl.dll by its whole path in the program's folder. By name alone Windows would also look in
// the current folder and on PATH, and Qt tries "libcurl.dll.dll" there first.
QString libraryFile() {
    const QString name = QStringLiteral(VEXMOR_CURL_LIBRARY);
    return VEXMOR_CURL_BESIDE_PROGRAM ? QCoreApplication::applicationDirPath() + u'/' + name : name;
}

// Kept loaded until the program ends. Local: neither libcurl's symbols nor those of the libraries
// it brings mix with the program's. Made on the thread of the first caller, the program's own,
// never on the thread of an ahead load: a QObject made there would have Qt keep data of that
// thread (on Windows a thread that watches it too) for as long as the object lives.
QLibrary& library() {
    static QLibrary library(libraryFile());
    return library;
}

// QLibrary::load and resolve, on Windows too, and libcurl's global init run nothing of Qt's
// regular expressions (their thread_local objects are the hazard on MinGW, see
// platform/TargetFile.h), and libcurl's init guards itself (CURL_VERSION_THREADSAFE, in the Debian
// build and in the Windows one alike), so the load may run beside the program's thread.
Loaded loadOnce(QLibrary& library) {
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return loadFailure(library.errorString());
    CurlLibrary::Functions functions;
#define VEXMOR_CURL_RESOLVE(name) &&resolve(library, "curl_" #name, functions.name)
    const bool resolved = true VEXMOR_CURL_FUNCTIONS(VEXMOR_CURL_RESOLVE);
#undef VEXMOR_CURL_RESOLVE
    if (!resolved) {
        Failure<> unresolved = loadFailure(library.errorString());
        library.unload();
        return unresolved;
    }
    const CURLcode code = functions.global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        return loadFailure(QString::fromLocal8Bit(functions.easy_strerror(code)));
    return functions;
}

// The outcome of the one load, whichever thread gets here first: the others wait for it.
const Loaded& loaded(QLibrary& file) {
    static const Loaded loaded = loadOnce(file);
    return loaded;
}

// An ahead load is begun by the first AheadLoad made, unless finishAheadLoad came first: once
// the environment may change, no load may begin beside that.
enum class Ahead { NotBegun, Begun, Forgone };
std::atomic<Ahead> ahead = Ahead::NotBegun;

} // namespace

Result<const CurlLibrary::Functions*> CurlLibrary::load() {
    const Loaded& outcome = loaded(library());
    if (!outcome)
        return failure(outcome.why());
    return &*outcome;
}

CurlLibrary::AheadLoad::AheadLoad() {
    Ahead notBegun = Ahead::NotBegun;
    if (!ahead.compare_exchange_strong(notBegun, Ahead::Begun))
        return;
    QLibrary& file = library();
    // An exit() meanwhile (Qt's own when the X server goes away) waits for the load too, before
    // the library object, made before, is destroyed.
    std::atexit(finishAheadLoad);
    m_thread = std::thread([&file] { loaded(file); });
}

CurlLibrary::AheadLoad::~AheadLoad() {
    if (m_thread.joinable())
        m_thread.join();
}

void CurlLibrary::finishAheadLoad() {
    Ahead state = Ahead::NotBegun;
    if (!ahead.compare_exchange_strong(state, Ahead::Forgone) && state == Ahead::Begun)
        loaded(library());
}
