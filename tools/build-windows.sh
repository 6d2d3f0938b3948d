#!/usr/bin/env bash
# Cross-builds the Windows libraries with Debian's mingw-w64 (posix threads),
# each with the test host built for Windows beside it:
#   build/win64 (x86-64)            -> build/win64/varnel64.dll, build/win64/tools/vsthost/vsthost.exe
#   build/win32 (32-bit x86, SSE2)  -> build/win32/varnel32.dll, build/win32/tools/vsthost/vsthost.exe
# zlib, libpng and libjpeg are built first from Debian's source packages into
# build/win64/deps and build/win32/deps (kept between runs).
# Usage: tools/build-windows.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${VARNEL_BUILD_JOBS:-$(nproc 2>/dev/null || echo 4)}

for bits in 64 32; do
    case $bits in
        64) triple=x86_64-w64-mingw32 ;;
        32) triple=i686-w64-mingw32 ;;
    esac
    tree=build/win$bits
    tools/windows-deps.sh "$triple" "$tree/deps"
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw$bits.cmake" -DVARNEL_WINDOWS_DEPS="$PWD/$tree/deps" "$@"
    cmake --build "$tree" -j "$jobs"
done
