# Sourced by the tools that need an X server of their own: starts Xvfb on a
# free display and exports DISPLAY. Never display 0, which clients without
# DISPLAY would find; the server writes its number once it is ready, and
# exits at once when the number is taken.
#   start_private_xvfb WORK_FOLDER FIRST_NUMBER SCREEN   (sets $xvfb to its pid)
start_private_xvfb() {
    local work=$1 number=$2 screen=$3
    for _ in $(seq 50); do
        : > "$work/display"
        Xvfb ":$number" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>/dev/null &
        xvfb=$!
        for _ in $(seq 100); do
            [ -s "$work/display" ] && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        [ -s "$work/display" ] && break
        kill "$xvfb" 2>/dev/null || true
        xvfb=""
        number=$((number + 1))
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
}
