#!/usr/bin/env bash
# The program under a real window manager (Xvfb and openbox) with real input events (xdotool),
# for what the test hooks cannot reach: a message box keeps the keyboard after a click on the
# main window; the help viewer comes up in front and takes keys beside the main window; a box
# open when the run ends keeps its answer, the completion dialog coming only after it.
# Usage: desktop_test.sh BIN_DIR FIXTURE (a source of a minute or so). Writes only in its own temporary directory.
set -euo pipefail
bin=$(cd "$1" && pwd)
fixture=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# A display of our own, chosen by the server.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# A program directory of the test's own: the executable copied (its folder holds param.ini),
# everything else linked from the build.
app=$work/app
mkdir -p "$app" "$work/out" "$work/media"
for f in "$bin"/*; do ln -s "$f" "$app/$(basename "$f")"; done
rm "$app/morvane"
cp "$bin/morvane" "$app/morvane"
printf '[Main]\nOutputPath=%s/out/\nOutputFormat=0\n' "$work" > "$app/param.ini"
for i in 1 2 3 4; do cp "$fixture" "$work/media/clip$i.wmv"; done
export MORVANE_REGISTRY=$work/registry.reg MORVANE_SHUTDOWN_LOG=$work/shutdown.log HOME=$work XDG_CONFIG_HOME=$work/config
"$app/morvane" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

fail() { echo "FAIL: $*"; cat "$work/app.log"; exit 1; }
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
wait_for() {  # wait_for PATTERN COUNT
  for _ in $(seq 100); do [ "$(windows "$1")" -eq "$2" ] && return 0; sleep 0.1; done
  return 1
}
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

wait_for '^Morvane$' 1 || fail "the main window did not come up"
main=$(xdotool search --onlyvisible --name '^Morvane$' | head -1)
xdotool windowactivate --sync "$main"

# 1. A message box keeps the keyboard: Convert with nothing to convert, a click on the main
#    window, then Enter answers the box.
xdotool key alt+c
wait_for '^Morvane$' 2 || fail "no message box for an empty list"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 300)) $((Y + 150)) click 1
sleep 0.5
xdotool key Return
wait_for '^Morvane$' 1 || fail "Enter did not answer the message box after a click on the main window"

# 2. Help comes up in front, with the keyboard, and Escape closes it.
xdotool windowactivate --sync "$main"
xdotool key F1
wait_for 'Morvane Help' 1 || fail "F1 showed no help window"
sleep 0.5
case "$(active_name)" in *Help*) ;; *) fail "the help window is not in front (active: $(active_name))" ;; esac
xdotool key Escape
wait_for 'Morvane Help' 0 || fail "Escape did not close the help window"

# 3. A refusal box open when the run ends keeps its answer: no completion dialog inside it.
xdotool windowactivate --sync "$main"
xdotool key alt+a
sleep 1.5
xdotool type --delay 5 "$work/media/"
xdotool key Return
sleep 0.5
xdotool type --delay 5 '"clip1.wmv" "clip2.wmv" "clip3.wmv" "clip4.wmv"'
xdotool key Return
wait_for "^Morvane$" 1 || fail "the file was not added"
sleep 1
xdotool windowactivate --sync "$main"
xdotool key alt+c
sleep 0.3
xdotool key alt+a   # refused while converting
wait_for '^Morvane$' 2 || fail "no refusal box during the run"
# The run goes on to its end behind the box.
for _ in $(seq 3000); do [ "$(ls "$work/out/" 2>/dev/null | grep -c "ToAvi.*avi$")" -ge 4 ] && break; sleep 0.1; done
sleep 2
[ "$(windows '^Completed$')" -eq 0 ] || fail "the completion dialog opened inside the refusal box"
xdotool key Return
wait_for '^Completed$' 1 || fail "the completion dialog did not follow the refusal box"
xdotool key Escape
wait_for '^Completed$' 0 || fail "the completion dialog did not close"
kill -0 "$app_pid" || fail "the program ended"
echo "desktop: ok"
