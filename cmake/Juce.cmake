# JUCE's modules, compiled once per architecture into one static library that
# the plug-in, the processor tests and the tools share.

set(_juce_modules juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
                  juce_audio_basics juce_audio_processors juce_audio_plugin_client)

# Debian's JUCE 7.0.5 with the fixes kept in cmake/juce-patches (each file's
# first line says why), in every tree: they are applied to a copy of the
# installed modules in the build tree, made afresh when a patch changes, and
# the modules are added from there; the installed modules stay untouched.
# The package's config is not loaded: its version file refuses 32-bit
# projects, and it would add every module from the installed folder.
file(GLOB _juce_config /usr/lib/*-linux-gnu/cmake/JUCE-7.0.5/JUCEConfig.cmake)
if(NOT _juce_config)
    message(FATAL_ERROR "JUCE 7.0.5 is not installed (no /usr/lib/*-linux-gnu/cmake/JUCE-7.0.5)")
endif()
list(GET _juce_config 0 _juce_config)
get_filename_component(_juce_cmake_dir ${_juce_config} DIRECTORY)
file(GLOB _juce_patches ${CMAKE_SOURCE_DIR}/cmake/juce-patches/*.patch)
list(SORT _juce_patches)
set(_juce_patch_text "")
foreach(_patch IN LISTS _juce_patches)
    file(READ ${_patch} _text)
    string(APPEND _juce_patch_text "${_text}")
endforeach()
string(SHA1 _juce_patch_hash "${_juce_patch_text}")
set(_juce_copy ${CMAKE_BINARY_DIR}/juce-modules)
set(_juce_stamp ${_juce_copy}/.patched-${_juce_patch_hash})
if(NOT EXISTS ${_juce_stamp})
    file(REMOVE_RECURSE ${_juce_copy})
    file(MAKE_DIRECTORY ${_juce_copy})
    foreach(_module IN LISTS _juce_modules)
        file(COPY /usr/share/juce/modules/${_module} DESTINATION ${_juce_copy})
    endforeach()
    foreach(_patch IN LISTS _juce_patches)
        execute_process(COMMAND patch -p1 --forward --batch -i ${_patch}
                        WORKING_DIRECTORY ${_juce_copy} RESULT_VARIABLE _failed OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
        if(_failed)
            message(FATAL_ERROR "JUCE patch ${_patch} does not apply:\n${_out}")
        endif()
    endforeach()
    # The copy keeps the installed files' times, which are older than the
    # objects built from the copy before: a file that a patch no longer
    # changes would not be compiled again without this.
    file(GLOB_RECURSE _juce_copied ${_juce_copy}/*)
    file(TOUCH_NOCREATE ${_juce_copied})
    file(TOUCH ${_juce_stamp})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_juce_patches})

include(${_juce_cmake_dir}/JUCEModuleSupport.cmake)
include(${_juce_cmake_dir}/JUCEUtils.cmake)
foreach(_module IN LISTS _juce_modules)
    juce_add_module(${_juce_copy}/${_module} ALIAS_NAMESPACE juce)
endforeach()
set(JUCE_MODULES_DIR ${_juce_copy})

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)

if(WIN32)
    # Debian's module support links juce_core to a bare "z", meaning the
    # system's zlib; on Windows that is the one built for the target.
    get_target_property(_core_libraries juce_core INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM _core_libraries REPLACE "^z$" "ZLIB::ZLIB")
    set_target_properties(juce_core PROPERTIES INTERFACE_LINK_LIBRARIES "${_core_libraries}")
endif()

add_library(varnel_juce STATIC)
target_link_libraries(varnel_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_audio_basics
        juce::juce_audio_processors
    PUBLIC
        ZLIB::ZLIB PNG::PNG JPEG::JPEG Threads::Threads ${CMAKE_DL_LIBS} $<$<NOT:$<BOOL:${WIN32}>>:rt>)

target_compile_definitions(varnel_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STANDALONE_APPLICATION=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1)

# The modules' own usage requirements (module-availability macros, include
# paths) are handed on to every target that links the library, without
# compiling the module sources a second time.
target_compile_definitions(varnel_juce INTERFACE
    $<TARGET_PROPERTY:varnel_juce,COMPILE_DEFINITIONS>)
target_include_directories(varnel_juce INTERFACE
    $<TARGET_PROPERTY:varnel_juce,INCLUDE_DIRECTORIES>)
set_target_properties(varnel_juce PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
