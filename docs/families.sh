#!/bin/bash
# Draws docs/families.png: one closed control polygon, previewed four levels
# deep with its curvature comb by the four-point scheme at w = 0, 1/16 and
# 1/10 (top row) and by Lane-Riesenfeld of degree 2, 3 and 5 (bottom row).
# Run from the top folder after a release build:
#   bash docs/families.sh
set -eu
args=()
script=${QUORV_SCRIPT:-build/release/tools/quorv-script}
out=${1:-docs/families.png}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=0
for member in "fourpoint 4 w=0" "fourpoint 4 w=0.0625" "fourpoint 4 w=0.1" \
              "lr 4 degree=2" "lr 4 degree=3" "lr 4 degree=5"; do
  cat > "$tmp/$i.qs" <<QS
size 320 260
rclick 50 90
rclick 140 30
rclick 270 60
rclick 290 150
rclick 200 230
rclick 110 200
rclick 80 140
rclick 51 91
preview $member
comb on
render $tmp/$i.png
QS
  "$script" "$tmp/$i.qs"
  args+=(-label "${member/ 4 / }" "$tmp/$i.png")
  i=$((i + 1))
done
montage "${args[@]}" -tile 3x2 -geometry +6+6 -background '#202020' -fill white -pointsize 14 "$out"
