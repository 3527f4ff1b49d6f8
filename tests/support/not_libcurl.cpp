// A library that takes the name libcurl.so.4 but holds none of libcurl's functions: a system
// whose libcurl cannot serve the program.
