# Toolchain for varnel64.dll: Windows x86-64 with Debian's mingw-w64, the posix
# thread variant (std::thread and std::mutex, which JUCE and our code use).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VARNEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
