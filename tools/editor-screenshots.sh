#!/usr/bin/env bash
# Screenshots of the editor at 100 and 200 per cent in the light and the dark
# theme, taken by the test host on a private Xvfb (package xvfb), each run with
# a HOME of its own holding only the settings file:
#   <out>/editor-100-light.png  editor-100-dark.png  editor-200-light.png  editor-200-dark.png
# Usage: tools/editor-screenshots.sh [build folder, default build/varnel64] [out, default build/screenshots]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/varnel64}
out=${2:-build/screenshots}
host="$build/tools/vsthost/vsthost"
plugin="$build/$(basename "$build").so"
for file in "$host" "$plugin"; do
    [ -e "$file" ] || { echo "missing $file: build first (tools/build-all.sh)" >&2; exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

. tools/private-xvfb.sh
start_private_xvfb "$work" $((100 + $$ % 800)) 2560x1600x24

for size in 100 200; do
    for theme in light dark; do
        home="$work/home-$size-$theme"
        mkdir -p "$home/.config/Ostravel"
        dark=0
        [ "$theme" = dark ] && dark=1
        cat > "$home/.config/Ostravel/Varnel.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="GUISize" val="$size"/>
  <VALUE name="DarkTheme" val="$dark"/>
</PROPERTIES>
SETTINGS
        HOME="$home" "$host" editor "$plugin" --seconds 1 --screenshot "$out/editor-$size-$theme.png" \
            | grep '^screenshot:'
    done
done
