#include "libraries/Quillet/CurlLibrary.h"

#include "libraries/Quillet/FailureReasons.h"

#include <dlfcn.h>

namespace {

using Loaded = Result<CurlLibrary::Functions>;

Failure<> loadFailure(const char* reason) {
    return failure(FailureReasons::withDetails(QStringLiteral("Не удаётся загрузить libcurl."),
                                               QString::fromLocal8Bit(reason)));
}

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    void* symbol = dlsym(library, name);
    function = reinterpret_cast<Function>(symbol);
    return symbol;
}

Loaded loadOnce() {
    // Local: neither libcurl's symbols nor those of the libraries it brings mix with the
    // program's.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return loadFailure(dlerror());
    CurlLibrary::Functions functions;
#define VEXMOR_CURL_RESOLVE(name) &&resolve(library, "curl_" #name, functions.name)
    const bool resolved = true VEXMOR_CURL_FUNCTIONS(VEXMOR_CURL_RESOLVE);
#undef VEXMOR_CURL_RESOLVE
    if (!resolved) {
        Failure<> unresolved = loadFailure(dlerror());
        dlclose(library);
        return unresolved;
    }
    const CURLcode code = functions.global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        return loadFailure(functions.easy_strerror(code));
    return functions;
}

} // namespace

Result<const CurlLibrary::Functions*> CurlLibrary::load() {
    static const Loaded loaded = loadOnce();
    if (!loaded)
        return failure(loaded.why());
    return &*loaded;
}
