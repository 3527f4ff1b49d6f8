#pragma once
// libcurl, loaded at its first use instead of with the program: linked, it and the thirty or so
// libraries that it brings would be loaded and relocated at every start.

#include "libraries/Result.h"

#include <curl/curl.h>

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
// ends; or why libcurl cannot be loaded.
Result<const Functions*> load();

} // namespace CurlLibrary
