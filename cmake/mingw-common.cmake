# What both Windows toolchains share; VARNEL_MINGW_TRIPLE names the target.
set(CMAKE_C_COMPILER ${VARNEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNEL_MINGW_TRIPLE}-windres)

set(CMAKE_C_FLAGS_INIT "${VARNEL_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VARNEL_ARCH_FLAGS} ${VARNEL_CXX_ARCH_FLAGS}")

# The compiler's own runtime (libgcc, libstdc++, winpthread) goes inside every
# binary, so a DLL or the test host needs nothing beside Windows itself.
set(_varnel_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_varnel_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_varnel_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_varnel_static_runtime}")

# Libraries and headers come from the mingw sysroot and from the prefix the
# Windows dependencies are built into (VARNEL_WINDOWS_DEPS), never from Linux.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNEL_MINGW_TRIPLE} ${VARNEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNEL_WINDOWS_DEPS)
