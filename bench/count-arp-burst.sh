#!/usr/bin/env bash
# Instructions of the audio callback alone, under callgrind, per 512-frame
# block at 44.1 kHz: a burst of 128 note-ons with the arpeggiator on, of one
# held key (keys 1) and of 128 different keys (keys 128), in every mode under
# the legato (1) and the note (2) trigger, and to compare with, the same
# bursts with the arpeggiator off and an ordinary busy block (arpeggiator
# off, 16 voices sounding, 16 keys struck). Repeatable where wall-clock times
# are not.
# Usage: bench/count-arp-burst.sh [build/varnel64] [blocks 20] [keys "1 128"]
set -euo pipefail
build="${1:-build/varnel64}"
blocks="${2:-20}"
keyCounts="${3:-1 128}"
program="$build/bench/varnel_arp_blocks"

count() {
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
        "$program" "$1" "$2" "$blocks" "$3" 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

ratio() {
    printf '%d.%02d' $(($1 / ordinary)) $((($1 * 100 / ordinary) % 100))
}

ordinary=$(count -2 0 1)
printf 'ordinary busy block:   %10d instructions per block\n' $((ordinary / blocks))
worst=0
worstName=""
for keys in $keyCounts; do
    plain=$(count -1 0 "$keys")
    printf 'burst keys %d, arpeggiator off: %9d instructions per block (%s x ordinary)\n' "$keys" \
        $((plain / blocks)) "$(ratio "$plain")"
    for trigger in 1 2; do
        for mode in 0 1 2 3 4 5 6 7 8 9; do
            total=$(count "$mode" "$trigger" "$keys")
            per=$((total / blocks))
            printf 'burst keys %d mode %d trigger %d: %10d instructions per block (%s x ordinary)\n' \
                "$keys" "$mode" "$trigger" "$per" "$(ratio "$total")"
            if [ "$per" -gt "$worst" ]; then
                worst=$per
                worstName="keys $keys mode $mode trigger $trigger"
            fi
        done
    done
done
printf 'worst burst: %s, %d instructions per block (%s x ordinary)\n' "$worstName" "$worst" \
    "$(ratio $((worst * blocks)))"
