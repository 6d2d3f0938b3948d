#!/usr/bin/env bash
# Instructions of the editor's refresh alone while audio runs, under
# callgrind, which counts only inside the ticks: at 100 and 200 per cent,
# idle and with eight held notes moving the monitor arcs. One per cent of a
# core at 50 ms a tick is about 0.5 ms, some millions of instructions.
# Usage: bench/count-editor-ticks.sh [build/varnel64] [ticks]
set -euo pipefail
build="${1:-build/varnel64}"
ticks="${2:-100}"
program="$build/bench/varnel_editor_ticks"

for percent in 100 200; do
    for notes in 0 8; do
        total=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
                    "$program" "$percent" "$ticks" "$notes" 2>&1 |
                    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
        printf '%3d%%, %d notes: %d instructions per tick\n' "$percent" "$notes" $((total / ticks))
    done
done
