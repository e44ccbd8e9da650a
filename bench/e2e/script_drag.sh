#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The drag step in `quorv-script --retained`, with the side views off and
# with the "sp4" preview at 4 levels and the curvature comb on, side by side.
# For each scene a point file is made with bench/window/latency.c's `make`
# (whole pixels on a 500 x 400 canvas); each run loads it, presses on its
# last point and moves between it and (+3, +2) with the button held. A run
# with MOVES moves is timed against one with MOVES / 10: the difference over
# the moves between them is one drag step, without the load and the first
# full frames. The runs take turns, views off and on, round by round.
#
# Usage: script_drag.sh [-r ROUNDS] [-m MOVES] [-s POINTS] [-S SCENES] QUORV_SCRIPT
#   ROUNDS  pairs of runs per scene and views (default 5)
#   MOVES   moves of the long run, a multiple of 20 (default 1000)
#   POINTS  the polygon's points (default 62500: the preview has 999,955)
#   SCENES  comma-separated, walk and circle (default walk,circle)
# Prints per scene and views the median drag step over the rounds and the
# frames of the last long run:
#   RESULT SCENE VIEWS median MS min MS max MS frames "P partial, F full"
# and for each scene the ratio of the medians, both views over none.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

rounds=5
moves=1000
points=62500
scenes=walk,circle
while getopts r:m:s:S: opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    m) moves=$OPTARG ;;
    s) points=$OPTARG ;;
    S) scenes=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-r ROUNDS] [-m MOVES] [-s POINTS] [-S SCENES] QUORV_SCRIPT" >&2; exit 2; }
runner=$1
[ $((moves % 20)) -eq 0 ] && [ "$moves" -ge 20 ] || { echo "MOVES must be a multiple of 20" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
latency=${LATENCY:-}
if [ -z "$latency" ]; then
  latency=$work/latency
  cc -O2 -std=c11 -o "$latency" "$here/../window/latency.c" -lXtst -lXext -lX11 -lm
fi

# write_script FILE POINTFILE X Y VIEWS MOVES
write_script() {
  local file=$1 pointfile=$2 x=$3 y=$4 views=$5 n=$6
  {
    echo "size 500 400"
    echo "answer $pointfile"
    echo "command ID_POINTS_LOAD"
    if [ "$views" = both ]; then
      echo "preview sp4 4"
      echo "comb on"
    fi
    echo "lpress $x $y"
    for _ in $(seq $((n / 2))); do
      echo "lmove $((x + 3)) $((y + 2))"
      echo "lmove $x $y"
    done
    echo "lrelease $x $y"
    echo "frames"
  } >"$file"
}

# Seconds the run takes; its output is kept in $work/out.
run() {
  local start end
  start=$(date +%s.%N)
  "$runner" --retained "$1" >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() {
  sort -g | awk '{ v[++n] = $1 } END { printf "%.3f %.3f %.3f\n", n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2, v[1], v[n] }'
}

short=$((moves / 10))
IFS=, read -r -a scene_list <<<"$scenes"
for scene in "${scene_list[@]}"; do
  read -r _ x y < <("$latency" make "$scene" "$points" "$work/$scene.qpts")
  for views in none both; do
    write_script "$work/$scene-$views-long.qs" "$work/$scene.qpts" "$x" "$y" "$views" "$moves"
    write_script "$work/$scene-$views-short.qs" "$work/$scene.qpts" "$x" "$y" "$views" "$short"
    : >"$work/$scene-$views.steps"
  done
  for round in $(seq "$rounds"); do
    for views in none both; do
      echo "round $round: $scene $views" >&2
      ts=$(run "$work/$scene-$views-short.qs")
      tl=$(run "$work/$scene-$views-long.qs")
      grep '^frames' "$work/out" >"$work/$scene-$views.frames"
      awk -v l="$tl" -v s="$ts" -v n=$((moves - short)) 'BEGIN { printf "%.6f\n", (l - s) * 1000 / n }' >>"$work/$scene-$views.steps"
    done
  done
  for views in none both; do
    read -r m lo hi < <(median <"$work/$scene-$views.steps")
    echo "RESULT $scene $views median $m min $lo max $hi $(cat "$work/$scene-$views.frames")"
    echo "$m" >"$work/$scene-$views.median"
  done
  awk -v b="$(cat "$work/$scene-both.median")" -v n="$(cat "$work/$scene-none.median")" -v s="$scene" 'BEGIN { printf "RATIO %s both/none %.2f\n", s, b / n }'
done
