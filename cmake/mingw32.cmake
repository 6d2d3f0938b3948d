# Toolchain for varnel32.dll: Windows 32-bit x86 with Debian's mingw-w64
# (posix thread variant). SSE2 maths as on Linux: -mfpmath=sse keeps scalar
# code off the x87 unit so that both DLLs compute what the Linux builds do.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(VARNEL_MINGW_TRIPLE i686-w64-mingw32)
set(VARNEL_ARCH_FLAGS "-msse2 -mfpmath=sse")
# Two promises this compiler makes for 32-bit Windows that the platform does
# not keep: plain operator new aligned to 16 bytes (the C runtime's malloc
# gives 8), and a 16-byte aligned stack on entry (a host built with another
# compiler calls in with 4). Objects and spills holding SSE vectors would land
# misaligned and the first aligned access fault; so every type aligned beyond
# 8 goes through the aligned operator new, and functions that need an aligned
# stack align it themselves.
set(VARNEL_CXX_ARCH_FLAGS "-faligned-new=8 -mincoming-stack-boundary=2")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
