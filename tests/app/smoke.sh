#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs quorv into a scratch prefix, starts the installed binary under X
# and drives it from outside like a user: right clicks on the canvas, then
# the sp3 toolbar button, checking the screen after each step. The last
# screenshot is left in the output folder (and copied to $QUORV_SCREENSHOT
# when that is set).
# Usage: smoke.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2

rm -rf "$out"
mkdir -p "$out/config"
# An X server of its own: the clicks go to screen positions, and no other
# test's window may stand in their way.
# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"
pid=
trap '[ -z "$pid" ] || kill $pid 2>/dev/null || true; stop_x_server' EXIT
start_x_server 1024x768x24 "$out/xvfb.log"
cmake --install "$build" --prefix "$out/prefix" --strip >/dev/null
bin=$out/prefix/bin/quorv
for f in "$bin" "$out/prefix/bin/quorv-script" \
         "$out/prefix/share/applications/org.quorv.quorv.desktop" \
         "$out/prefix/share/icons/hicolor/48x48/apps/org.quorv.quorv.png"; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done

XDG_CONFIG_HOME=$out/config "$bin" >"$out/quorv.log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*"; exit 1; }

win=
for _ in $(seq 100); do
  win=$(xdotool search --name '^Untitled - quorv$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no main window"

# Without a window manager the window itself is placed and sized.
for _ in $(seq 100); do
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "50,50,500,550" ] && break
  sleep 0.1
done
[ "$X,$Y,$WIDTH,$HEIGHT" = "50,50,500,550" ] ||
  fail "waited 10 s for the window at 50,50 size 500x550; it is at $X,$Y size ${WIDTH}x$HEIGHT"

shot() { import -window root "$out/$1.png"; }
# Pixels of a screen rectangle (read to the end: no early exits in pipes) as "x,y #RRGGBB" lines.
pixels() {
  convert "$out/$1.png" -crop "$2" +repage txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\):.*\(#[0-9A-F]\{6\}\).*/\1 \2 \3/p'
}

has() { [ "$(grep -cE "$1" || true)" -gt 0 ]; }
count() { grep -cE "$1" || true; }
# Retries a check on fresh screenshots for up to five seconds: the X server
# shows a repaint a little after the click that caused it.
settle() {
  local name=$1
  shift
  for _ in $(seq 50); do
    shot "$name"
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The canvas's first row is its top grid line (0.1 grey); above it lie the
# bars and the white log pane.
canvas_top() {
  top=$(pixels start "1x$HEIGHT+$((X + 5))+$Y" |
    awk '!found && $3 ~ /^#(19|1A)(19|1A)(19|1A)$/ { print $2; found = 1 }')
  [ -n "$top" ]
}
settle start canvas_top || fail "no canvas grid found"
cy=$((Y + top))
echo "canvas top at screen row $cy"
# Dark pixels inside the log pane's text area: its text.
log_ink() { pixels "$1" "300x55+$((X + 8))+$((cy - 70))" | count '#[0-3][0-9A-F][0-3][0-9A-F][0-3][0-9A-F]'; }
[ "$(log_ink start)" -eq 0 ] || fail "the log pane is not empty at start-up"

click() { xdotool mousemove --sync "$1" "$2" click "$3"; }
for p in "60 40" "200 50" "240 200" "90 230"; do
  set -- $p
  click $((X + $1)) $((cy + $2)) 3
done
# The first point's marker is yellow, the last point's blue.
markers() {
  pixels points "3x3+$((X + 59))+$((cy + 39))" | has '#FFFF1[9A]' &&
    pixels points "3x3+$((X + 89))+$((cy + 229))" | has '#1[9A]1[9A]FF'
}
settle points markers || fail "no yellow marker at the first point or no blue one at the last"
grey_before=$(pixels points "500x300+$X+$cy" | count '#4[CD]4[CD]4[CD]')
[ "$grey_before" -eq 0 ] || fail "a previous polygon before any step"

# The sp3 face is the toolbar's first in pure blue.
read -r bx by < <(pixels points "$WIDTH$(printf 'x%d+%d+%d' $((cy - Y)) "$X" "$Y")" |
  awk '$3 == "#0000FF" { if (!n || $1 < x) { x = $1; y = $2; n = 1 } } END { if (n) print x, y }')
[ -n "${bx:-}" ] || fail "no sp3 button found"
click $((X + bx)) $((Y + by)) 1
# Off the button, so that the picture shows no hover.
xdotool mousemove --sync $((X + WIDTH - 10)) $((cy + 380))
refined() {
  grey_after=$(pixels refined "500x300+$X+$cy" | count '#4[CD]4[CD]4[CD]')
  ink=$(log_ink refined)
  [ "$grey_after" -gt 50 ] && [ "$ink" -gt 20 ]
}
settle refined refined || fail "after sp3: $grey_after previous-polygon pixels, $ink log pixels"
echo "after sp3: $grey_after previous-polygon pixels, $ink dark pixels in the log pane"
# The picture kept is one the screen no longer changes from (the hover's
# end repaints the button): two screenshots alike in a row.
still() {
  local before
  before=$(convert "$out/refined.png" rgb:- | md5sum)
  shot refined
  [ "$(convert "$out/refined.png" rgb:- | md5sum)" = "$before" ]
}
settle refined still || fail "waited 5 s for the screen to stop changing"

kill -0 $pid 2>/dev/null || fail "quorv exited"
cp "$out/refined.png" "$out/screenshot.png"
convert "$out/refined.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$out/window.png"
if [ -n "${QUORV_SCREENSHOT:-}" ]; then
  cp "$out/window.png" "$QUORV_SCREENSHOT"
fi
echo "smoke test passed"
