#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window under a real window manager (openbox) on an X server of its
# own: started with a point file, the main window's outer frame covers
# (50, 50, 500 x 550); the "loaded successfully" box is owned by it, kept on
# top and stacked above it; the outer frame stays put when the window
# manager's theme changes the frame's margins; once the box is answered the
# window closes through the window manager and the process ends. With a
# SCALE, the same on a screen scaled by it (QT_SCALE_FACTOR): the frame then
# covers (50, 50, 500 x 550) logical pixels, that many times SCALE device
# pixels, exactly.
# Usage: wm.sh QUORV_BINARY OUT_DIR [SCALE]
set -euo pipefail
bin=$1
out=$2
scale=${3:-1}

fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$out"
mkdir -p "$out/config"

# An X server of its own, replaced when it does not answer (see xserver.sh).
# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"
wm=
pid=
trap '[ -z "$wm" ] || kill $wm 2>/dev/null || true; [ -z "$pid" ] || kill $pid 2>/dev/null || true; stop_x_server' EXIT
start_x_server 1800x1400x24 "$out/xvfb.log"

# A configuration of our own, so that the theme can be changed under the
# running window.
sed '0,/<name>[^<]*<\/name>/s//<name>Clearlooks<\/name>/' /etc/xdg/openbox/rc.xml >"$out/rc.xml"
start_wm() {
  openbox --sm-disable --config-file "$out/rc.xml" >>"$out/openbox.log" 2>&1 &
  wm=$!
}
start_wm
# Up to 30 s: on a loaded machine (a sanitizer build's tests side by side)
# 10 s were once not enough. An openbox that ends before it is up is
# started again, twice at most.
restarts=0
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  if ! kill -0 "$wm" 2>/dev/null && [ "$restarts" -lt 2 ]; then
    restarts=$((restarts + 1))
    start_wm
  fi
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  fail "openbox did not start: $(tail -3 "$out/openbox.log")"

printf '[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n10:20\r\n300:40\r\n120:250' >"$out/start.txt"
# The outer frame asked for, in device pixels.
placed=$(awk -v s="$scale" 'function r(v) { return int(v * s + 0.5) } BEGIN { printf "%d,%d %dx%d", r(50), r(50), r(500), r(550) }')
if [ "$scale" != 1 ]; then
  export QT_SCALE_FACTOR=$scale
fi
XDG_CONFIG_HOME=$out/config "$bin" "$out/start.txt" >"$out/quorv.log" 2>&1 &
pid=$!

# Waits for a visible window whose name matches exactly.
find_window() {
  local w=
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
box=$(find_window '^quorv$') || fail "no message box"
main=$(find_window '^start\.txt - quorv$') || fail "no main window named after the file"

# The outer frame: the client rectangle grown by the frame's margins.
outer() {
  local x y w h l r t b
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $4 }')
  w=$(xwininfo -id "$1" | awk '/Width:/ { print $2 }')
  h=$(xwininfo -id "$1" | awk '/Height:/ { print $2 }')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
}
# Waits for the outer frame to be at $1; $2 says after what.
settled() {
  # Up to 10 s: under a loaded machine the window's answer to new margins
  # or a move can take a few seconds.
  for _ in $(seq 100); do
    [ "$(outer "$main")" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: waited 10 s for the outer frame at $1; it is at $(outer "$main")"
}
settled "$placed" "start-up"
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "main window not kept on top"
# The window class is the application id, as the desktop entry's
# StartupWMClass says.
xprop -id "$main" WM_CLASS | grep -q '"org.quorv.quorv"$' || fail "window class $(xprop -id "$main" WM_CLASS)"

xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" || fail "box not owned by the main window"
xprop -id "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "box not kept on top"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
pos() { local i=0; for w in $stacking; do [ $((w)) -eq "$1" ] && echo $i; i=$((i + 1)); done; }
[ "$(pos "$box")" -gt "$(pos "$main")" ] || fail "box stacked below the main window: $stacking"

# Answer the box as a user would, then close the main window through the
# window manager.
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^quorv$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^quorv$' >/dev/null 2>&1 && fail "box still up after Return"
# The about box is a dialog (its client area, the template's size in the
# font's pixels, is printed) with a dialog's frame: fixed in size, nothing to maximise,
# and the hints ask for no minimising either. openbox (3.6) allows
# minimising every normal, dialog and utility window whatever its hints and
# transient owner say (a fixed-size transient Tk dialog gets the same
# allowed actions as this box); only toolbars and menus lose it. So the
# allowed actions are checked for no maximising and no resizing only.
xdotool windowactivate --sync "$main" key alt+h
# Waits for $1 menus to be open; $2 says which.
menus() {
  local w n=0
  for w in $(xdotool search --onlyvisible --class org.quorv.quorv 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _MENU && n=$((n + 1))
  done
  echo "$n"
}
wait_menus() {
  for _ in $(seq 50); do
    [ "$(menus)" -eq "$1" ] && return 0
    sleep 0.1
  done
  fail "waited 5 s for $2"
}
# The Help menu's popup, then its entry.
wait_menus 1 "the Help menu after Alt+H"
xdotool key a
about=$(find_window '^About quorv$') || fail "no about box"
xprop -id "$about" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
  fail "about box type: $(xprop -id "$about" _NET_WM_WINDOW_TYPE)"
echo "about box client area $(xwininfo -id "$about" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "the about box cannot be closed: $actions"
grep -qE '_NET_WM_ACTION_(MAXIMIZE|RESIZE)' <<<"$actions" && fail "about box actions: $actions"
# _MOTIF_WM_HINTS: flags, functions, decorations; minimise is function 8,
# maximise 16.
functions=$(xprop -id "$about" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f2)
[ $((functions & 0x18)) -eq 0 ] || fail "about box hints allow minimising or maximising: $functions"
xdotool windowactivate --sync "$about" key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^About quorv$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^About quorv$' >/dev/null 2>&1 && fail "about box still up"

# A long message: the preview (V) and the comb (View > Preview > Curvature
# Comb) say in the message pane what they draw, more than its room holds.
# It is cut short; the window keeps its size and asks for no more. The
# about box, opened and closed after them, makes sure the window has
# handled them and laid itself out.
xdotool windowactivate --sync "$main" key v
xdotool key alt+v
wait_menus 1 "the View menu after Alt+V"
xdotool key p
wait_menus 2 "the Preview menu"
xdotool key c
wait_menus 0 "the menus to close"
xdotool key shift+F1
about=$(find_window '^About quorv$') || fail "no about box on Shift+F1"
xdotool windowactivate --sync "$about" key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^About quorv$' >/dev/null 2>&1 || break
  sleep 0.1
done
read -r min_w min_h < <(xprop -id "$main" WM_NORMAL_HINTS | awk '/minimum size/ { print $5, $7 }')
width=$(xwininfo -id "$main" | awk '/Width:/ { print $2 }')
[ "$min_w" -le "$width" ] ||
  fail "with the preview and the comb the window asks for $min_w pixels of width, more than its $width"
settled "$placed" "the preview and the comb in the status bar"

# Themes with other margins: the outer frame keeps its place and size, also
# after a move.
extents() { xprop -id "$main" _NET_FRAME_EXTENTS; }
theme() {
  local before
  before=$(extents)
  sed -i "0,/<name>[^<]*<\/name>/s//<name>$1<\/name>/" "$out/rc.xml"
  openbox --reconfigure
  for _ in $(seq 50); do
    [ "$(extents)" != "$before" ] && break
    sleep 0.1
  done
  [ "$(extents)" != "$before" ] || fail "theme $1 did not change the frame's margins"
}
theme Nightmare
settled "$placed" "theme Nightmare"
theme Artwiz-boxed
settled "$placed" "theme Artwiz-boxed"
# openbox puts the client area's top-left corner where the move asks (the
# window's gravity is static), in device pixels.
wmctrl -i -r "$main" -e 0,200,120,-1,-1
read -r l _ t _ < <(extents | sed 's/.*= //; s/,//g')
settled "$((200 - l)),$((120 - t)) ${placed#* }" "a move to (200, 120)"
moved=$(outer "$main")
theme Clearlooks
settled "$moved" "theme Clearlooks after a move"
# Maximised, the frame covers the screen's work area; restored, it is back
# where it was.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
maximised=$(xprop -root _NET_WORKAREA | sed 's/.*= //' | awk -F', ' '{ printf "%d,%d %dx%d", $1, $2, $3, $4 }')
settled "$maximised" "maximising"
xprop -id "$main" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || fail "the window left the maximised state"
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
settled "$moved" "restored after maximising"

closed=$(date +%s%N)
wmctrl -i -c "$main"
for _ in $(seq 1000); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
echo "process ended $(( ($(date +%s%N) - closed) / 1000000 )) ms after the close request"
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after the window was closed"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "window manager test passed"
