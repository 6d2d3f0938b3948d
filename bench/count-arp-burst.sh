#!/usr/bin/env bash
# Instructions of the audio callback alone, under callgrind, per 512-frame
# block at 44.1 kHz: a burst of 128 note-ons of one held key with the
# arpeggiator on, in every mode under the legato (1) and the note (2)
# trigger, and to compare with, the same burst with the arpeggiator off and
# an ordinary busy block (arpeggiator off, 16 voices sounding, 16 keys
# struck). Repeatable where wall-clock times are not.
# Usage: bench/count-arp-burst.sh [build/varnel64] [blocks 20]
set -euo pipefail
build="${1:-build/varnel64}"
blocks="${2:-20}"
program="$build/bench/varnel_arp_blocks"

count() {
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
        "$program" "$1" "$2" "$blocks" 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

ordinary=$(count -2 0)
plain=$(count -1 0)
printf 'ordinary busy block:   %10d instructions per block\n' $((ordinary / blocks))
printf 'burst, arpeggiator off: %9d instructions per block (%d.%02d x ordinary)\n' $((plain / blocks)) \
    $((plain / ordinary)) $(((plain * 100 / ordinary) % 100))
worst=0
worstName=""
for trigger in 1 2; do
    for mode in 0 1 2 3 4 5 6 7 8 9; do
        total=$(count "$mode" "$trigger")
        per=$((total / blocks))
        printf 'burst mode %d trigger %d: %10d instructions per block (%d.%02d x ordinary)\n' "$mode" "$trigger" \
            "$per" $((total / ordinary)) $(((total * 100 / ordinary) % 100))
        if [ "$per" -gt "$worst" ]; then
            worst=$per
            worstName="mode $mode trigger $trigger"
        fi
    done
done
printf 'worst burst: %s, %d instructions per block (%d.%02d x ordinary)\n' "$worstName" "$worst" \
    $((worst * blocks / ordinary)) $(((worst * blocks * 100 / ordinary) % 100))
