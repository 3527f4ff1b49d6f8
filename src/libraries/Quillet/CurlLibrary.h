#pragma once
// libcurl, loaded at its first use instead of with the program: linked, it and the thirty or so
// libraries that it brings would be loaded and relocated at every start.

#include "libraries/Result.h"

#include <curl/curl.h>
#include <thread>

namespace CurlLibrary {

// The libcurl functions that the component layer calls, each without its "curl_" prefix.
#define VEXMOR_CURL_FUNCTIONS(X)                                                                   \
    X(global_init)                                                                                 \
    X(version_info)                                                                                \
    X(free)                                                                                        \
    X(easy_init)                                                                                   \
    X(easy_cleanup)                                                                                \
    X(easy_setopt)                                                                                 \
    X(easy_getinfo)                                                                                \
    X(easy_strerror)                                                                               \
    X(easy_option_by_id)                                                                           \
    X(easy_pause)                                                                                  \
    X(multi_init)                                                                                  \
    X(multi_cleanup)                                                                               \
    X(multi_add_handle)                                                                            \
    X(multi_remove_handle)                                                                         \
    X(multi_perform)                                                                               \
    X(multi_poll)                                                                                  \
    X(multi_info_read)                                                                             \
    X(multi_strerror)                                                                              \
    X(url)                                                                                         \
    X(url_cleanup)                                                                                 \
    X(url_set)                                                                                     \
    X(url_get)                                                                                     \
    X(url_strerror)

// Typed as curl.h declares them, so that the variadic ones take their arguments as they would
// linked.
struct Functions {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a pasted name cannot stand in parentheses.
#define VEXMOR_CURL_POINTER(name) decltype(&::curl_##name) name;
    VEXMOR_CURL_FUNCTIONS(VEXMOR_CURL_POINTER)
#undef VEXMOR_CURL_POINTER
};

// The functions of libcurl, loaded and initialised at the first call and kept until the program
// ends; or why libcurl cannot be loaded. A call while a load begun ahead runs waits for it.
Result<const Functions*> load();

// Loads libcurl on a thread of its own from the moment it is made, so that the first download
// finds it loaded. Only the first one made in a program loads, and only if finishAheadLoad has
// not come before it; the others leave the load to the first use. Its end waits for the load:
// the program may not end while libcurl's libraries are being set up. That takes some 10-20 ms,
// nearly all of it the dynamic loader's.
class AheadLoad {
public:
    AheadLoad();
    ~AheadLoad();
    AheadLoad(const AheadLoad&) = delete;
    AheadLoad& operator=(const AheadLoad&) = delete;

private:
    std::thread m_thread;
};

// Returns once a load begun ahead has ended; when none has begun, at once, and none begins
// afterwards. What changes the environment calls it first: libcurl and its libraries read the
// environment while they load, and the C library does not guard a read against a change.
void finishAheadLoad();

} // namespace CurlLibrary
