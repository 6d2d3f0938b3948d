# JUCE's modules, compiled once per architecture into one static library that
# the plug-in, the processor tests and the tools share.

# Debian's version file refuses 32-bit projects; the package itself serves both
# (its juceaide is a build-machine tool), so load its config directly there.
if(VARNEL_BITS EQUAL 64)
    find_package(JUCE 7.0.5 CONFIG REQUIRED)
else()
    file(GLOB _juce_config /usr/lib/*-linux-gnu/cmake/JUCE-7.0.5/JUCEConfig.cmake)
    list(GET _juce_config 0 _juce_config)
    include(${_juce_config})
endif()

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)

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
        ZLIB::ZLIB PNG::PNG JPEG::JPEG Threads::Threads ${CMAKE_DL_LIBS} rt)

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
