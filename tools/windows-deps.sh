#!/usr/bin/env bash
# Builds zlib, libpng and libjpeg-turbo for one Windows target from Debian's
# own source packages (Debian ships no mingw builds of them), as static
# libraries with headers under PREFIX. The fetched sources are kept in
# build/windows-deps/sources and a finished prefix is reused, so later runs
# cost nothing.
#   tools/windows-deps.sh x86_64-w64-mingw32|i686-w64-mingw32 PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

triple=$1
prefix=$(realpath -m "$2")
case $triple in
  x86_64-w64-mingw32) toolchain=$root/cmake/mingw64.cmake ;;
  i686-w64-mingw32)   toolchain=$root/cmake/mingw32.cmake ;;
  *) echo "windows-deps: unknown target $triple" >&2; exit 2 ;;
esac
packages=(zlib libpng1.6 libjpeg-turbo)
stamp=$prefix/.built-2-${packages[*]// /-}
[ -f "$stamp" ] && exit 0

jobs=$(nproc 2>/dev/null || echo 4)
[ "$jobs" -gt 6 ] && jobs=6

sources=$root/build/windows-deps/sources
mkdir -p "$sources"

# The newest version apt lists whose files the archive still serves (a
# security update may be listed before its files reach the mirror).
fetch() {
    local package=$1 version
    if ls "$sources/$package"_*.dsc >/dev/null 2>&1; then return 0; fi
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -urV); do
        if (cd "$sources" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1); then
            return 0
        fi
        rm -f "$sources/$package"_*
    done
    echo "windows-deps: cannot fetch the source of $package (are deb-src lines configured?)" >&2
    return 1
}

# Unpacked afresh with Debian's patches applied; prints the folder.
unpack() {
    local package=$1 work=$2
    local dsc
    dsc=$(ls "$sources/$package"_*.dsc | head -n1)
    rm -rf "$work/$package"
    dpkg-source --no-check -x "$dsc" "$work/$package" >/dev/null
    echo "$work/$package"
}

work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
for p in "${packages[@]}"; do fetch "$p"; done

echo "=== windows-deps: zlib for $triple"
src=$(unpack zlib "$work")
# Debian's zlib source has no Windows makefile: its library is these files.
cflags="-O2"
if [ "$triple" = i686-w64-mingw32 ]; then cflags="$cflags -msse2 -mfpmath=sse"; fi
objects=()
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    "$triple-gcc-posix" $cflags -c "$src/$c.c" -o "$src/$c.o"
    objects+=("$src/$c.o")
done
"$triple-ar" rcs "$prefix/lib/libz.a" "${objects[@]}"
cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"

cmake_build() {
    local src=$1; shift
    cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVARNEL_WINDOWS_DEPS="$prefix" \
          -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON -Wno-dev "$@" >/dev/null
    cmake --build "$src/_build" -j "$jobs" >/dev/null
    cmake --install "$src/_build" >/dev/null
}

echo "=== windows-deps: libpng for $triple"
src=$(unpack libpng1.6 "$work")
cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
            -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"

echo "=== windows-deps: libjpeg-turbo for $triple"
src=$(unpack libjpeg-turbo "$work")
# WITH_SIMD needs nasm; the plug-in only decodes a few pictures at most.
cmake_build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE's loader reaches the decoder's internals, as Debian's -dev package allows.
cp "$src/jpegint.h" "$prefix/include/"

rm -rf "$work"
touch "$stamp"
