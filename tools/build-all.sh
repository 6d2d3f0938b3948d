#!/usr/bin/env bash
# Configures and builds Varnel for both architectures from this one tree:
#   build/varnel64  (x86-64)          -> build/varnel64/varnel64.so
#   build/varnel32  (32-bit x86, SSE2) -> build/varnel32/varnel32.so
# Usage: tools/build-all.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 4)

cmake -S . -B build/varnel64 -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build/varnel64 -j "$jobs"

cmake -S . -B build/varnel32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-linux.cmake" "$@"
cmake --build build/varnel32 -j "$jobs"
