#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor's latency in its window, measured from outside: for each scene
# and size, each given quorv binary is started in turn under openbox on an X
# server of its own (Xvfb, Mesa's software GL) with a generated point file,
# and `latency` injects the input and times it to the first changed pixel.
# The binaries take turns, scene by scene and round by round, so that they
# meet the same load on a shared machine.
#
# Usage: measure.sh [-d] [-r ROUNDS] [-n REPEATS] [-s SIZES] [-S SCENES] [-V VIEWS] [-o OUT] NAME=QUORV ...
#   -d       the drag alone (with VIEWS none too)
#   ROUNDS   instances of each binary per scene and size (default 3)
#   REPEATS  timed repetitions of each action per instance (default 10)
#   SIZES    point counts, comma-separated (default 100000,1000000)
#   SCENES   scenes, comma-separated (default walk,circle)
#   VIEWS    side views, comma-separated (default none): none runs every
#            action with the preview and the comb off; both turns on the
#            "sp4" preview and the curvature comb through the View menu and
#            times the drag alone, as the action drag+views
#   OUT      folder for the samples and the logs (default latency-out)
# Prints one line per binary, scene, size and action:
#   RESULT NAME SCENE POINTS ACTION median MS min MS max MS n N
# and keeps every sample in OUT/samples ("NAME SCENE POINTS ACTION MS").
# The latency tool is built from latency.c next to this script (with cc) unless
# $LATENCY names one already built (the CMake target `window_latency`).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# An X server of its own, with nothing else on it.
if [ -z "${QUORV_LATENCY_SERVER:-}" ]; then
  QUORV_LATENCY_SERVER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

rounds=3
repeats=10
sizes=100000,1000000
scenes=walk,circle
views=none
drag_only=0
out=latency-out
while getopts dr:n:s:S:V:o: opt; do
  case $opt in
    d) drag_only=1 ;;
    r) rounds=$OPTARG ;;
    n) repeats=$OPTARG ;;
    s) sizes=$OPTARG ;;
    S) scenes=$OPTARG ;;
    V) views=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-d] [-r ROUNDS] [-n REPEATS] [-s SIZES] [-S SCENES] [-V VIEWS] [-o OUT] NAME=QUORV ..." >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
wm=
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

latency=${LATENCY:-}
if [ -z "$latency" ]; then
  latency=$work/latency
  cc -O2 -std=c11 -o "$latency" "$here/latency.c" -lXtst -lXext -lX11 -lm
fi

openbox --sm-disable >"$out/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }

find_window() {
  local w=
  for _ in $(seq 600); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# Starts BINARY with FILE, answers the "loaded successfully" box and runs
# the actions; the samples go to $out/samples.
run_instance() {
  local name=$1 bin=$2 scene=$3 points=$4 file=$5 x=$6 y=$7
  shift 7
  mkdir -p "$work/config"
  XDG_CONFIG_HOME=$work/config "$bin" "$file" >"$out/quorv.log" 2>&1 &
  pid=$!
  local box main
  box=$(find_window '^quorv$') || { echo "no message box from $name" >&2; cat "$out/quorv.log" >&2; exit 1; }
  xdotool windowactivate --sync "$box" key Return
  main=$(find_window "^$(basename "$file" | sed 's/\./\\./g') - quorv\$") || { echo "no main window from $name" >&2; exit 1; }
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^quorv$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  local action
  for action in "$@"; do
    local args=() shown=$action
    if [ "$action" = drag+views ]; then
      # sp4 (at the levels the settings hold: 4 in a fresh folder) and the
      # comb, by the menu's mnemonics; the tool waits for the canvas to settle.
      xdotool windowactivate --sync "$main" key --delay 200 alt+v p 4
      sleep 0.5
      xdotool windowactivate --sync "$main" key --delay 200 alt+v p c
      sleep 0.5
      action=drag
    fi
    [ "$action" = drag ] && args=("$x" "$y")
    if ! "$latency" measure "$main" "$action" "$repeats" "${args[@]}" >"$out/latency.out" 2>>"$out/latency.log"; then
      echo "$name $scene $points $action failed:" >&2
      tail -3 "$out/latency.log" >&2
      exit 1
    fi
    sed -n "s/^sample /$name $scene $points $shown /p" "$out/latency.out" >>"$out/samples"
  done
  wmctrl -i -c "$main"
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

: >"$out/samples"
: >"$out/latency.log"
IFS=, read -r -a size_list <<<"$sizes"
IFS=, read -r -a scene_list <<<"$scenes"
IFS=, read -r -a view_list <<<"$views"
for scene in "${scene_list[@]}"; do
  for points in "${size_list[@]}"; do
    # The reverse step is followed by an sp3 step that brings the size back;
    # from 1,000,000 points that would pass the capacity by a point or two, so
    # it starts from two points fewer. The sp4 press starts from the same
    # file halved by sp3's reverse step.
    rpoints=$points
    [ "$points" -ge 999999 ] && rpoints=$((points - 2))
    read -r _ x y < <("$latency" make "$scene" "$points" "$work/$scene-$points.qpts")
    read -r _ rx ry < <("$latency" make "$scene" "$rpoints" "$work/$scene-r$rpoints.qpts")
    for round in $(seq "$rounds"); do
      for binary in "$@"; do
        name=${binary%%=*}
        bin=${binary#*=}
        echo "round $round: $name $scene $points" >&2
        for side in "${view_list[@]}"; do
          case $side in
            none)
              if [ "$drag_only" = 1 ]; then
                run_instance "$name" "$bin" "$scene" "$points" "$work/$scene-$points.qpts" "$x" "$y" drag
              else
                run_instance "$name" "$bin" "$scene" "$points" "$work/$scene-$points.qpts" "$x" "$y" drag grid
                run_instance "$name" "$bin" "$scene" "$rpoints" "$work/$scene-r$rpoints.qpts" "$rx" "$ry" reverse sp4
              fi
              ;;
            both)
              run_instance "$name" "$bin" "$scene" "$points" "$work/$scene-$points.qpts" "$x" "$y" drag+views
              ;;
            *) echo "unknown views: $side" >&2; exit 2 ;;
          esac
        done
      done
    done
  done
done

# Median, minimum and maximum of each binary's samples for a scene, size and
# action, over all its rounds.
sort -k1,1 -k2,2 -k3,3n -k4,4 -k5,5g "$out/samples" |
  awk '
    function flush() {
      if (n == 0) return
      m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "RESULT %s median %.1f min %.1f max %.1f n %d\n", key, m, v[1], v[n], n
    }
    { k = $1 " " $2 " " $3 " " $4
      if (k != key) { flush(); key = k; n = 0 }
      v[++n] = $5 }
    END { flush() }'
