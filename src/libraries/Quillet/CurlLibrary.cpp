#include "libraries/Quillet/CurlLibrary.h"

#include "libraries/Quillet/FailureReasons.h"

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

Loaded loadOnce() {
    // Kept loaded until the program ends. Local: neither libcurl's symbols nor those of the
    // libraries it brings mix with the program's.
    static QLibrary library(libraryFile());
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

} // namespace

Result<const CurlLibrary::Functions*> CurlLibrary::load() {
    static const Loaded loaded = loadOnce();
    if (!loaded)
        return failure(loaded.why());
    return &*loaded;
}
