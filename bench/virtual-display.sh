# Sourced by the bench scripts that need a real window: a work folder ($work) and an Xvfb
# display of their own (DISPLAY exported), both gone when the script exits.
#   source "$(dirname "$0")/virtual-display.sh"; start_virtual_display
command -v Xvfb >/dev/null || { echo "needs Xvfb (Debian package xvfb)" >&2; exit 2; }
work=$(mktemp -d)
xvfb=""
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display() {
    exec 3> >(cat > "$work/display")
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(head -1 "$work/display")
}
