# Debian's hardening for the optimised builds, the ones a package is made from (what
# dpkg-buildflags gives a package): checked buffer functions, stack protector, read-only
# relocations bound at start, position-independent program. The sanitizer and fuzz builds are
# debug builds and stay without them.

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# 1 in a hardened build, 0 in any other (a generator expression).
set(VEXMOR_HARDENED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_definitions("$<${VEXMOR_HARDENED}:_FORTIFY_SOURCE=2>")
add_compile_options("$<${VEXMOR_HARDENED}:-fstack-protector-strong>")
if(WIN32)
    # MinGW's linker knows no relro: address-space randomisation with 64-bit entropy and
    # no-execute data instead; the stack protector's runtime (libssp-0.dll) is linked as well.
    add_link_options("$<${VEXMOR_HARDENED}:LINKER:--dynamicbase,--nxcompat,--high-entropy-va>"
                     "$<${VEXMOR_HARDENED}:-fstack-protector-strong>")
else()
    add_link_options("$<${VEXMOR_HARDENED}:LINKER:-z,relro,-z,now>")
endif()
