# A small standard-library tool that runs at build time to embed data. The
# Windows trees compile it with the build machine's own compiler (a 32-bit
# Linux tree runs its own build of it). Defines the target NAME and sets the
# global property PROPERTY to the command that runs it.
function(varnel_build_machine_tool name source property)
    if(WIN32)
        find_program(VARNEL_BUILD_MACHINE_CXX NAMES c++ g++ REQUIRED)
        set(tool ${CMAKE_BINARY_DIR}/build-machine/${name})
        add_custom_command(
            OUTPUT ${tool}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-machine
            COMMAND ${VARNEL_BUILD_MACHINE_CXX} -std=c++17 -O2 -o ${tool} ${source}
            DEPENDS ${source}
            COMMENT "Building ${name} for the build machine"
            VERBATIM)
        add_custom_target(${name} DEPENDS ${tool})
        set_property(GLOBAL PROPERTY ${property} ${tool})
    else()
        add_executable(${name} ${source})
        set_property(GLOBAL PROPERTY ${property} $<TARGET_FILE:${name}>)
    endif()
endfunction()
