# Toolchain for varnel32.dll: Windows 32-bit x86 with Debian's mingw-w64
# (posix thread variant). SSE2 maths as on Linux: -mfpmath=sse keeps scalar
# code off the x87 unit so that both DLLs compute what the Linux builds do.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(VARNEL_MINGW_TRIPLE i686-w64-mingw32)
set(VARNEL_ARCH_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
