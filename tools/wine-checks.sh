#!/usr/bin/env bash
# Proves the Windows libraries under Wine, driven by the test host built for
# Windows, on a private Xvfb with a private Wine prefix and home in
# build/wine (crash dialogs off: a crash ends the program and fails its check).
# For each of varnel64.dll and varnel32.dll:
#   - the engine's unit tests, built for Windows, pass;
#   - the DLL and the host import only Windows system libraries, and the DLL
#     exports VSTPluginMain (and `main` for 32-bit) and nothing else;
#   - its identity (every parameter and program) is what the Linux library of
#     the same architecture reports;
#   - a MIDI phrase renders bit for bit what the Linux libraries render;
#   - a bank chunk saved, restored and saved again comes back byte for byte,
#     and the Linux library restores it to the same chunk;
#   - the editor opens twice (idled, then closed) while audio plays, reads its
#     size from the settings file in the Windows application-data folder, and
#     the data folder appears under Documents\Ostravel\Varnel; at 100 per cent
#     it draws exactly what the Linux library draws.
# Writes its files to build/wine/checks (editor-dll64.png: the editor's screenshot).
# Usage: tools/wine-checks.sh   (after tools/build-all.sh and tools/build-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=$root/build/wine/checks
rm -rf "$out"
mkdir -p "$out"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Every Windows program runs bounded; Wine prints CRLF line ends.
run_wine() { timeout 300 wine "$@" | tr -d '\r'; }

#------------------------------------------------------------------------------
# A private Wine: its prefix and its home (Wine links some user folders there) in the
# build tree, no Mono or Gecko installers, no debugger on a crash.
export HOME=$root/build/wine/home
export WINEPREFIX=$root/build/wine/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset XDG_DOCUMENTS_DIR XDG_CONFIG_HOME
mkdir -p "$HOME"

# The Linux libraries run beside them with a fresh home of their own, so that
# neither side sees the other's data folder or settings.
linux_home=$root/build/wine/linux-home
rm -rf "$linux_home"
mkdir -p "$linux_home"
linux() { HOME=$linux_home timeout 300 "$@"; }

work=$(mktemp -d)
xvfb=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. tools/private-xvfb.sh
start_private_xvfb "$work" $((100 + ($$ + 400) % 800)) 1280x1024x24

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "=== wine: making the prefix $WINEPREFIX"
    timeout 300 wine wineboot --init >/dev/null 2>&1
    timeout 120 wineserver -w
fi
timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
timeout 60 wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true

# Where JUCE finds the Windows folders, as Unix paths.
windows_folder() {
    local folder
    folder=$(run_wine cmd /c echo "$1" | tail -n 1)
    winepath -u "$folder" 2>/dev/null | tr -d '\r'
}
appdata=$(windows_folder '%APPDATA%')
documents=$(windows_folder '%USERPROFILE%')/Documents
echo "Windows application data: $appdata"
echo "Windows documents: $documents"
# Whatever an earlier run left there: the checks below see this run's own.
rm -rf "$appdata/Ostravel" "$documents/Ostravel"

# The phrase: four notes of a C major arpeggio (format 0, 480 ticks per beat, 120 BPM).
{
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
    printf 'MTrk\x00\x00\x00\x2f'
    printf '\x00\xff\x51\x03\x07\xa1\x20'
    printf '\x00\x90\x3c\x64\x83\x60\x80\x3c\x00'
    printf '\x00\x90\x40\x64\x83\x60\x80\x40\x00'
    printf '\x00\x90\x43\x64\x83\x60\x80\x43\x00'
    printf '\x00\x90\x48\x64\x87\x40\x80\x48\x00'
    printf '\x00\xff\x2f\x00'
} > "$out/phrase.mid"

# What a Windows binary may import: Windows itself and its C runtime.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|imm32|shlwapi|version|wininet|winmm|ws2_32|wsock32|dxgi|msvcrt|rpcrt4|winspool\.drv|uuid)(\.dll)?$'

check_imports() {
    local triple=$1 file=$2 foreign
    foreign=$("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)
    if [ -z "$foreign" ]; then pass "$(basename "$file") imports only Windows system libraries"
    else fail "$(basename "$file") imports $(echo $foreign)"; fi
}

exported_names() {
    "$1-objdump" -p "$2" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' '
}

same_file() {  # what, expected, actual
    if cmp -s "$2" "$3"; then pass "$1"; else fail "$1 ($(basename "$2") and $(basename "$3") differ)"; fi
}

for bits in 64 32; do
    case $bits in
        64) triple=x86_64-w64-mingw32; want_exports="VSTPluginMain " ;;
        32) triple=i686-w64-mingw32; want_exports="VSTPluginMain main " ;;
    esac
    dll=build/win$bits/varnel$bits.dll
    host=build/win$bits/tools/vsthost/vsthost.exe
    so=build/varnel$bits/varnel$bits.so
    linux_host=build/varnel$bits/tools/vsthost/vsthost
    for file in "$dll" "$host" "build/win$bits/tests/engine_tests.exe" "$so" "$linux_host"; do
        [ -e "$file" ] || { echo "missing $file: build first (tools/build-all.sh, tools/build-windows.sh)" >&2; exit 1; }
    done
    echo "=== wine: varnel$bits.dll"
    rm -rf "$documents/Ostravel"

    tests=build/win$bits/tests/engine_tests.exe
    if run_wine "$tests" --gtest_brief=1 > "$out/engine-tests-$bits.txt" 2>&1; then
        pass "the engine's tests pass as a $bits-bit Windows program ($(grep -o '[0-9]* tests' "$out/engine-tests-$bits.txt" | tail -n 1))"
    else
        fail "the engine's tests as a $bits-bit Windows program: $(grep -E '^\[  FAILED|Unhandled' "$out/engine-tests-$bits.txt" | head -n 5 | tr '\n' ' ')"
    fi

    check_imports "$triple" "$dll"
    check_imports "$triple" "$host"
    exports=$(exported_names "$triple" "$dll")
    if [ "$exports" = "$want_exports" ]; then pass "varnel$bits.dll exports ${exports% }"
    else fail "varnel$bits.dll exports '$exports', not '$want_exports'"; fi

    # Identity: the whole print, parameters and programs included.
    run_wine "$host" info "$dll" > "$out/info-dll$bits.txt" || fail "info of varnel$bits.dll"
    linux "$linux_host" info "$so" > "$out/info-so$bits.txt"
    grep -qx 'uniqueID: OSva (0x4f537661)' "$out/info-dll$bits.txt" || fail "varnel$bits.dll's unique ID"
    same_file "identity of varnel$bits.dll is that of varnel$bits.so" "$out/info-so$bits.txt" "$out/info-dll$bits.txt"
    for folder in Banks Waves Arpeggios; do
        if [ -d "$documents/Ostravel/Varnel/$folder" ]; then pass "the data folder Documents\\Ostravel\\Varnel\\$folder exists"
        else fail "no data folder $documents/Ostravel/Varnel/$folder"; fi
    done

    # The phrase, in the host's own blocks and at a second rate.
    for rate in 44100 48000; do
        run_wine "$host" render "$dll" "$out/phrase.mid" "$out/phrase-dll$bits-$rate.wav" --rate $rate --block 512 \
            > "$out/render-dll$bits-$rate.txt" || fail "render with varnel$bits.dll at $rate Hz"
        grep -qx 'nonFinite: 0' "$out/render-dll$bits-$rate.txt" || fail "varnel$bits.dll rendered non-finite samples"
        linux "$linux_host" render "$so" "$out/phrase.mid" "$out/phrase-so$bits-$rate.wav" --rate $rate --block 512 >/dev/null
        same_file "varnel$bits.dll renders the phrase at $rate Hz as varnel$bits.so does" \
            "$out/phrase-so$bits-$rate.wav" "$out/phrase-dll$bits-$rate.wav"
    done

    # A bank chunk with a changed parameter and program name: saved, restored
    # into a fresh instance and saved again, then restored by the Linux library.
    run_wine "$host" run "$dll" 'setparam 20 0.3' 'getparam 20' 'rename Under Wine' \
        "savechunk bank $out/bank-dll$bits-a.bin" > "$out/chunk-save-$bits.txt" || fail "saving a bank chunk from varnel$bits.dll"
    run_wine "$host" run "$dll" "loadchunk bank $out/bank-dll$bits-a.bin" 'getparam 20' 'progname' \
        "savechunk bank $out/bank-dll$bits-b.bin" > "$out/chunk-load-$bits.txt" || fail "restoring a bank chunk into varnel$bits.dll"
    saved_value=$(grep '^param 20 = ' "$out/chunk-save-$bits.txt" || true)
    if [ -n "$saved_value" ] && grep -qx "$saved_value" "$out/chunk-load-$bits.txt" &&
       grep -qx 'progname = Under Wine' "$out/chunk-load-$bits.txt" && grep -q '^ok (' "$out/chunk-load-$bits.txt"; then
        pass "varnel$bits.dll restores its own bank chunk (parameter and program name)"
    else
        fail "varnel$bits.dll's bank chunk round trip: $(tr '\n' ' ' < "$out/chunk-load-$bits.txt")"
    fi
    same_file "varnel$bits.dll's bank chunk saves again unchanged" "$out/bank-dll$bits-a.bin" "$out/bank-dll$bits-b.bin"
    linux "$linux_host" run "$so" "loadchunk bank $out/bank-dll$bits-a.bin" "savechunk bank $out/bank-so$bits.bin" >/dev/null
    same_file "varnel$bits.so restores varnel$bits.dll's bank chunk unchanged" "$out/bank-dll$bits-a.bin" "$out/bank-so$bits.bin"

    # The editor, opened twice while the audio thread plays, at the size the
    # settings file in the application-data folder asks for.
    settings=$appdata/Ostravel/Varnel.settings
    for size in 100 200; do
        mkdir -p "$(dirname "$settings")"
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="GUISize" val="%s"/>\n</PROPERTIES>\n' \
            "$size" > "$settings"
        width=$((1024 * size / 100)); height=$((720 * size / 100))
        args=(--seconds 2 --opens 2 --process)
        [ "$size" = 100 ] && args+=(--screenshot "$out/editor-dll$bits.png")
        run_wine "$host" editor "$dll" "${args[@]}" > "$out/editor-$bits-$size.txt" || true
        log=$out/editor-$bits-$size.txt
        if grep -qx "open 1: rect $width x $height" "$log" &&
           grep -q "^open 1: editor window $width x $height after" "$log" &&
           grep -qx 'open 1: closed' "$log" && grep -q "^open 2: editor window $width x $height after" "$log" &&
           grep -qx 'open 2: closed' "$log" && grep -Eq '^audio: [1-9][0-9]* blocks, 0 non-finite samples$' "$log"; then
            pass "varnel$bits.dll's editor opens at $size per cent ($width x $height), idles and closes, twice, while playing"
        else
            fail "varnel$bits.dll's editor at $size per cent: $(tr '\n' ' ' < "$log")"
        fi
    done
    rm -f "$settings"
    # Drawn by JUCE's software renderer from the same pictures on both systems.
    linux "$linux_host" editor "$so" --seconds 1 --screenshot "$out/editor-so$bits.png" >/dev/null
    same_file "varnel$bits.dll's editor draws pixel for pixel what varnel$bits.so's does" \
        "$out/editor-so$bits.png" "$out/editor-dll$bits.png"
done

# All four libraries play the phrase alike.
for bits in 32; do
    for rate in 44100 48000; do
        same_file "varnel$bits.dll renders the phrase at $rate Hz as varnel64.dll does" \
            "$out/phrase-dll64-$rate.wav" "$out/phrase-dll$bits-$rate.wav"
    done
done

if [ "$failures" -ne 0 ]; then
    echo "wine checks: $failures failed" >&2
    exit 1
fi
echo "wine checks: all passed"
