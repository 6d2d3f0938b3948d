#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang and the address and
# undefined-behaviour sanitizers (build/fuzz), writes the seed corpus from the
# plug-in's own writers, replays every kept regression input once, then
# fuzzes each harness for a bounded time. Fails on any crash, sanitizer
# report, leak, timeout or out-of-memory; the input that did it is left in
# build/fuzz/artifacts/.
#
# Usage: fuzz/run-fuzzers.sh [seconds per harness (60)] [harness ...]
# Harnesses run side by side, at most VARNEL_FUZZ_JOBS (default: the number
# of processors) at a time. New inputs that reach new code collect in
# build/fuzz/corpus/<harness>/ and are used again by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all=(wav soundfont wave_bank_folder wave_bank_zip program_document legacy_bank arpeggio_preset chunks)
harnesses=("$@")
if [ "${#harnesses[@]}" -eq 0 ]; then harnesses=("${all[@]}"); fi
jobs=${VARNEL_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 4)}

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_FUZZ=ON >/dev/null
cmake --build build/fuzz --target varnel_fuzzers -j "$jobs"

out=build/fuzz
rm -rf "$out/seeds" "$out/logs"
mkdir -p "$out/corpus" "$out/artifacts" "$out/logs"
"$out/fuzz/fuzz_write_seeds" "$out/seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A run longer than this is a hang; a single allocation beyond the malloc
# limit, or a process beyond the RSS limit, is a memory fault.
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024)

fuzz_one() {
    local name=$1 exe="$out/fuzz/fuzz_$1" log="$out/logs/$1.log"
    mkdir -p "$out/corpus/$name"

    local kept=()
    if [ -d "fuzz/regressions/$name" ]; then
        mapfile -t kept < <(find "fuzz/regressions/$name" -type f | sort)
    fi
    if [ "${#kept[@]}" -gt 0 ] && ! "$exe" "${limits[@]}" -close_fd_mask=1 "${kept[@]}" >"$log" 2>&1; then
        echo "FAILED: $name on a kept regression input"; tail -n 40 "$log"; return 1
    fi

    local seeds=("$out/seeds/$name")
    if [ -d "fuzz/regressions/$name" ]; then seeds+=("fuzz/regressions/$name"); fi
    if ! "$exe" "${limits[@]}" -max_total_time="$seconds" -max_len=65536 -close_fd_mask=1 \
            -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" \
            "$out/corpus/$name" "${seeds[@]}" >>"$log" 2>&1; then
        echo "FAILED: $name"; tail -n 60 "$log"; return 1
    fi

    local runs coverage
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$')
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$')
    echo "ok: $name: ${runs:-?} runs in ${seconds} s, ${#kept[@]} kept inputs replayed, coverage ${coverage:-?}"
}

# Each harness leaves one summary line, "ok: ..." or "FAILED: ..." and the
# end of its log.
for name in "${harnesses[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    fuzz_one "$name" > "$out/logs/$name.summary" 2>&1 &
done
wait || true

status=0
for name in "${harnesses[@]}"; do
    cat "$out/logs/$name.summary"
    grep -q '^ok: ' "$out/logs/$name.summary" || status=1
done
exit $status
