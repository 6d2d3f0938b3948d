#!/usr/bin/env bash
# Installs what is missing, builds both architectures and runs every test of
# both, then the engine tests once more under the address and
# undefined-behaviour sanitizers, two plug-in instances in one host under
# them, the processor tests, the editor's thread test and the two instances
# under the thread sanitizer, fuzzes each reader for a bounded time, and last
# cross-builds the Windows libraries and proves them under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install-deps
tools/build-all.sh

jobs=$(nproc 2>/dev/null || echo 4)

# A comma-decimal locale of our own, so that the tests proving numbers are
# written and read without the C locale really run.
mkdir -p build/locales
if localedef -i de_DE -f UTF-8 build/locales/de_DE.UTF-8 >/dev/null 2>&1; then
    export LOCPATH="$PWD/build/locales"
fi

status=0
for arch in varnel64 varnel32; do
    echo "=== tests: $arch"
    ctest --test-dir "build/$arch" --output-on-failure -j "$jobs" || status=1
done

echo "=== tests: engine under sanitizers"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVARNEL_ENGINE_ONLY=ON -DVARNEL_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs" || status=1

# Two instances of the plug-in library in one host process, both editors
# open, both playing, with the host's calls and a user's program picks in
# both editors meanwhile: once with every object, JUCE's too, built for the
# address and undefined-behaviour sanitizers.
echo "=== two instances under the address and undefined-behaviour sanitizers"
cmake -S . -B build/sanitize-plugin -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_SANITIZE=ON
cmake --build build/sanitize-plugin -j "$jobs" --target varnel64 vsthost
tools/two-instance-sessions.sh build/sanitize-plugin 30 1 || status=1

# Hosts call into the processor from several threads while the audio thread
# renders, and restore chunks while the editor builds: those tests once more
# with every object built for the thread sanitizer, any report failing the
# test that shows it; then the two instances' session as above.
echo "=== tests: processor and editor threads under the thread sanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_THREAD_SANITIZE=ON
cmake --build build/tsan -j "$jobs" --target processor_tests editor_thread_tests varnel64 vsthost
# The arpeggiator's timing sweeps run one thread through thousands of
# blocks; the thread sanitizer has nothing to find there and slows them a
# hundredfold, so they run in the builds above only.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" \
          -E '^(ArpeggiatorTiming|SongPositionRestarts|GlideTime)\.' || status=1
echo "=== two instances under the thread sanitizer"
tools/two-instance-sessions.sh build/tsan 30 6 || status=1

echo "=== fuzzing the readers"
fuzz/run-fuzzers.sh "${VARNEL_FUZZ_SECONDS:-60}" || status=1

# The Windows libraries come last, so the Linux results above arrive no later
# than before. Only a machine where mingw-w64 or Wine could not be installed
# skips them, and says so.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null &&
   command -v wine >/dev/null; then
    echo "=== Windows: cross build"
    if tools/build-windows.sh; then
        echo "=== Windows: checks under Wine"
        tools/wine-checks.sh || status=1
    else
        status=1
    fi
else
    echo "##########################################################################" >&2
    echo "## WINDOWS BUILD SKIPPED: mingw-w64 (posix) or wine is not installed,   ##" >&2
    echo "## so varnel64.dll and varnel32.dll were neither built nor checked.     ##" >&2
    echo "##########################################################################" >&2
fi

exit $status
