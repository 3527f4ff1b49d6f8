# The program's version, from project(VERSION): the package and the release carry it as it
# stands (1.1.9); the program shows it with a two-digit minor and a four-digit revision
# ("1.01.0009"), the form its About box has always had.

function(vexmor_padded number width out)
    string(REPEAT 0 ${width} zeros)
    set(limit 1${zeros})
    if(number GREATER_EQUAL limit)
        message(FATAL_ERROR "Version part ${number} does not fit into ${width} digits")
    endif()
    math(EXPR shifted "${limit} + ${number}")
    string(SUBSTRING "${shifted}" 1 ${width} padded)
    set(${out} "${padded}" PARENT_SCOPE)
endfunction()

vexmor_padded(${PROJECT_VERSION_MINOR} 2 minor)
vexmor_padded(${PROJECT_VERSION_PATCH} 4 revision)
set(VEXMOR_DISPLAY_VERSION "${PROJECT_VERSION_MAJOR}.${minor}.${revision}")
