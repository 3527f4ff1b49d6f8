// A library that takes the name libcurl.so.4 but holds none of libcurl's functions: a system
// whose libcurl cannot serve the program. With VEXMOR_TEST_LOAD_MARKS naming a folder its loading
// takes a while, as a real one's may on a busy machine, and shows when and where: the file
// "begun" stands in that folder once it has started, holding the loading thread's id as
// std::thread::id prints it, and "ended" once it is over some 300 ms later.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

void mark(const char* folder, const char* name) {
    std::ofstream(std::string(folder) + '/' + name) << std::this_thread::get_id();
}

[[maybe_unused]] const bool loaded = [] {
    if (const char* folder = std::getenv("VEXMOR_TEST_LOAD_MARKS")) {
        mark(folder, "begun");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        mark(folder, "ended");
    }
    return true;
}();

} // namespace
