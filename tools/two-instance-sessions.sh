#!/usr/bin/env bash
# Two instances of the plug-in in one test host process, both editors open
# side by side on a private Xvfb, one audio thread playing both, and a seeded
# run of host calls (program changes, the preset list, renames, chunks copied
# between the instances, parameter edits, an editor closed and opened again),
# once per seed, each with a HOME of its own. Meant for the sanitizer trees:
# any sanitizer report, X error, failed check or unclean exit fails the run.
# An odd seed plays both instances on one audio thread, an even one each on
# an audio thread of its own, at the same time; a seed divisible by 3 makes
# the host's calls on a thread apart from the editors'.
# Usage: tools/two-instance-sessions.sh BUILD_FOLDER SECONDS SEED...
#   e.g. tools/two-instance-sessions.sh build/tsan 60 1 2 3
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 3 ] || { echo "usage: $0 BUILD_FOLDER SECONDS SEED..." >&2; exit 2; }
build=$1 seconds=$2
shift 2
host="$build/tools/vsthost/vsthost"
plugin="$build/varnel64.so"
for file in "$host" "$plugin"; do
    [ -e "$file" ] || { echo "missing $file: build the varnel64 and vsthost targets there first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

. tools/private-xvfb.sh
start_private_xvfb "$work" $((100 + $$ % 800)) 2560x1600x24

# A user meanwhile picks programs in both editors' own program lists, on
# the first editor's row at y 225: the arrows step through the list, a click
# on the list opens it and the keyboard picks a neighbour; and renames the
# program through "Edit", "Rename..." and its dialog. The second window
# stands 1032 pixels to the right of the first.
user() {
    local ready=$1 pid=$2 step=0
    command -v xdotool >/dev/null || { echo "xdotool is not installed: no clicks in the editors" >&2; return 0; }
    for _ in $(seq 600); do
        [ -e "$ready" ] && break
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    while kill -0 "$pid" 2>/dev/null; do
        local x=$(( step % 2 == 0 ? 1032 : 0 ))
        case $(( step / 2 % 4 )) in
            0) xdotool mousemove $((x + 399)) 225 click 1 ;;
            1) xdotool mousemove $((x + 386)) 225 click 1 ;;
            2) xdotool mousemove $((x + 498)) 225 click 1 sleep 0.4 key Down sleep 0.1 key Return ;;
            3) xdotool mousemove $((x + 957)) 225 click 1 sleep 0.4 key Down sleep 0.1 key Return sleep 0.4 \
                   type "u$step" sleep 0.1 key Return ;;
        esac
        step=$((step + 1))
        sleep 0.3
    done 2>/dev/null || true
}

# Reports go to the run's own error output; a data race or leak found in the
# host's own code is as much a failure as one in the plug-in's.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:halt_on_error=0}

status=0
for seed in "$@"; do
    home="$work/home-$seed"
    mkdir -p "$home"
    out="$work/out-$seed" err="$work/err-$seed"
    code=0
    audio=()
    [ $((seed % 2)) -eq 0 ] && audio=(--parallel-audio)
    [ $((seed % 3)) -eq 0 ] && audio+=(--call-thread)
    HOME="$home" timeout $((seconds * 4 + 120)) "$host" editor "$plugin" --instances 2 --process "${audio[@]}" \
        --seconds "$seconds" --calls "$seed" --ready "$work/ready-$seed" >"$out" 2>"$err" &
    session=$!
    user "$work/ready-$seed" "$session" &
    clicks=$!
    wait "$session" || code=$?
    wait "$clicks" || true
    problems=""
    [ "$code" -eq 0 ] || problems="$problems exit $code;"
    grep -q ', mismatches: 0$' "$out" || problems="$problems failed checks;"
    grep -q '^xErrors: 0$' "$out" || problems="$problems X errors;"
    if grep -qE '^(==[0-9]+==ERROR|WARNING: ThreadSanitizer|SUMMARY: )|runtime error:' "$err"; then
        problems="$problems sanitizer reports;"
    fi
    if [ -z "$problems" ]; then
        echo "seed $seed: clean ($(grep '^calls:' "$out"); $(grep '^audio:' "$out"); $(grep '^display updates:' "$out"))"
    else
        echo "seed $seed:$problems" >&2
        grep -v '^Unassigned ' "$out" | tail -n 20 >&2
        grep -v '^Unassigned ' "$err" | head -n 200 >&2
        status=1
    fi
done
exit $status
