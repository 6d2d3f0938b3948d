#!/usr/bin/env bash
# Instruction counts of the engine under callgrind, which are repeatable on
# shared machines where wall-clock times are not: one second of 44.1 kHz
# audio with 0, 1, 8 and 32 voices. The first voice also wakes the shared
# stages (decimator, effects); the cost of each further voice is reported
# per voice per host sample.
# Usage: bench/count-instructions.sh [build/varnel64]
set -euo pipefail
build="${1:-build/varnel64}"
program="$build/bench/varnel_render_second"

count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$1" 2>&1 |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

idle=$(count 0)
one=$(count 1)
printf ' 0 voices: %11d instructions per second of audio (%d per host sample)\n' "$idle" $((idle / 44100))
printf ' 1 voice:  %11d instructions per second of audio (%d per host sample)\n' "$one" $((one / 44100))
for voices in 8 32; do
    total=$(count "$voices")
    per=$(( (total - one) / ((voices - 1) * 44100) ))
    printf '%2d voices: %11d instructions per second of audio, %d per further voice per host sample\n' "$voices" "$total" "$per"
done
