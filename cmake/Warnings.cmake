# The warnings of careful Qt projects, for the program, its tests and benchmarks. The check builds
# (tools/check) turn them into errors with VEXMOR_WERROR; a plain build only prints them, so that a
# newer compiler's new warning never stops someone building the program.
option(VEXMOR_WERROR "Treat compiler warnings as errors (the check builds)" OFF)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                    -Wformat=2)
if(VEXMOR_WERROR)
    add_compile_options(-Werror)
endif()
