#!/usr/bin/env bash
# Fresh Debian 12 machine to installed plug-ins: installs what is needed,
# builds both libraries, copies them into the user's Linux VST folder
# (~/.vst), renders a short demo with our test host, plays it where the
# machine has a sound player, and prints the installed plug-ins' identity.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install-deps
tools/build-all.sh

# Under sudo the plug-ins still belong in the invoking user's home.
user="${SUDO_USER:-$(id -un)}"
user_home=$(getent passwd "$user" | cut -d: -f6)
vst_dir="${user_home:-$HOME}/.vst"
mkdir -p "$vst_dir"
install -m 755 build/varnel64/varnel64.so build/varnel32/varnel32.so "$vst_dir/"
if [ "$(id -un)" != "$user" ]; then chown -R "$user": "$vst_dir"; fi
echo "Installed varnel64.so and varnel32.so into $vst_dir"

host64=build/varnel64/tools/vsthost/vsthost
host32=build/varnel32/tools/vsthost/vsthost

# The demo: four notes of a C major arpeggio as a Standard MIDI File
# (format 0, 480 ticks per beat, 120 BPM).
mkdir -p build/demo
{
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
    printf 'MTrk\x00\x00\x00\x2f'
    printf '\x00\xff\x51\x03\x07\xa1\x20'                 # tempo 500000 us per beat
    printf '\x00\x90\x3c\x64\x83\x60\x80\x3c\x00'         # C4, one beat
    printf '\x00\x90\x40\x64\x83\x60\x80\x40\x00'         # E4
    printf '\x00\x90\x43\x64\x83\x60\x80\x43\x00'         # G4
    printf '\x00\x90\x48\x64\x87\x40\x80\x48\x00'         # C5, two beats
    printf '\x00\xff\x2f\x00'
} > build/demo/demo.mid

"$host64" render "$vst_dir/varnel64.so" build/demo/demo.mid build/demo/demo64.wav --rate 44100 --block 512
"$host32" render "$vst_dir/varnel32.so" build/demo/demo.mid build/demo/demo32.wav --rate 44100 --block 512
echo "Demo rendered to build/demo/demo64.wav and build/demo/demo32.wav"
for player in paplay aplay; do
    if command -v "$player" >/dev/null 2>&1; then
        "$player" build/demo/demo64.wav 2>/dev/null || true
        break
    fi
done

echo
echo "=== $vst_dir/varnel64.so"
"$host64" info "$vst_dir/varnel64.so" | grep -vE '^(param|program) '
echo
echo "=== $vst_dir/varnel32.so"
"$host32" info "$vst_dir/varnel32.so" | grep -vE '^(param|program) '
