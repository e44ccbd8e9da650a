#!/usr/bin/env bash
# Installs quorv into a scratch prefix, starts the installed binary under X
# and drives it from outside like a user: right clicks on the canvas, then
# the sp3 toolbar button, checking the screen after each step. The last
# screenshot is left in the output folder (and copied to $QUORV_SCREENSHOT
# when that is set).
# Usage: smoke.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2

# An X server of its own: the clicks go to screen positions, and no other
# test's window may stand in their way.
if [ -z "${QUORV_SMOKE_SERVER:-}" ]; then
  QUORV_SMOKE_SERVER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

rm -rf "$out"
mkdir -p "$out/config"
cmake --install "$build" --prefix "$out/prefix" >/dev/null
bin=$out/prefix/bin/quorv
for f in "$bin" "$out/prefix/share/applications/quorv.desktop" \
         "$out/prefix/share/icons/hicolor/48x48/apps/quorv.png"; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done

XDG_CONFIG_HOME=$out/config "$bin" >"$out/quorv.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

fail() { echo "FAIL: $*"; exit 1; }

win=
for _ in $(seq 100); do
  win=$(xdotool search --name '^Untitled - quorv$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no main window"
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "50,50,500,550" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"

shot() { import -window root "$out/$1.png"; }
# Pixels of a screen rectangle (read to the end: no early exits in pipes) as "x,y #RRGGBB" lines.
pixels() {
  convert "$out/$1.png" -crop "$2" +repage txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\):.*\(#[0-9A-F]\{6\}\).*/\1 \2 \3/p'
}

shot start
# The canvas's first row is its top grid line (0.1 grey); above it lie the
# bars and the white log pane.
top=$(pixels start "1x$HEIGHT+$((X + 5))+$Y" | awk '!found && $3 ~ /^#(19|1A)(19|1A)(19|1A)$/ { print $2; found = 1 }')
[ -n "$top" ] || fail "no canvas grid found"
cy=$((Y + top))
echo "canvas top at screen row $cy"

click() { xdotool mousemove --sync "$1" "$2" click "$3"; sleep 0.2; }
for p in "60 40" "200 50" "240 200" "90 230"; do
  set -- $p
  click $((X + $1)) $((cy + $2)) 3
done
shot points
# The first point's marker is yellow, the last point's blue.
has() { [ "$(grep -cE "$1" || true)" -gt 0 ]; }
pixels points "3x3+$((X + 59))+$((cy + 39))" | has '#FFFF1[9A]' || fail "no yellow marker at the first point"
pixels points "3x3+$((X + 89))+$((cy + 229))" | has '#1[9A]1[9A]FF' || fail "no blue marker at the last point"
grey_before=$(pixels points "500x300+$X+$cy" | grep -cE '#4[CD]4[CD]4[CD]' || true)

# The sp3 face is the toolbar's first in pure blue.
read -r bx by < <(pixels points "$WIDTH$(printf 'x%d+%d+%d' $((cy - Y)) "$X" "$Y")" |
  awk '$3 == "#0000FF" { if (!n || $1 < x) { x = $1; y = $2; n = 1 } } END { if (n) print x, y }')
[ -n "${bx:-}" ] || fail "no sp3 button found"
click $((X + bx)) $((Y + by)) 1
# Off the button, so that the picture shows no hover.
xdotool mousemove --sync $((X + WIDTH - 10)) $((cy + 380)); sleep 0.2
shot refined
grey_after=$(pixels refined "500x300+$X+$cy" | grep -cE '#4[CD]4[CD]4[CD]' || true)
echo "previous-polygon pixels: before $grey_before, after $grey_after"
[ "$grey_before" -eq 0 ] || fail "a previous polygon before any step"
[ "$grey_after" -gt 50 ] || fail "no previous polygon after sp3"

kill -0 $pid 2>/dev/null || fail "quorv exited"
cp "$out/refined.png" "$out/screenshot.png"
convert "$out/refined.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$out/window.png"
if [ -n "${QUORV_SCREENSHOT:-}" ]; then
  cp "$out/window.png" "$QUORV_SCREENSHOT"
fi
echo "smoke test passed"
