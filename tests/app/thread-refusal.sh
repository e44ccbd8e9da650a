#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window when a thread cannot be started: quorv_short_of_memory_window's
# session with its Nth thread refused (RefuseThread.cpp), for every N from
# the X connection's event reader through Qt's thread pool, its D-Bus
# connection and the GL driver's rasteriser to the threads started later.
# Each run ends by itself within its bound: status 0 with the session done,
# or 1 saying why the window could not open; never a hang or a signal.
# Usage: thread-refusal.sh DRIVER REFUSE_LIBRARY OUT_DIR
set -euo pipefail
driver=$1
refuse=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
awk 'BEGIN { printf "[velkmarin.eilute.BUTINAI.turi.buti.faile]"
             for (i = 0; i < 2000; i++) printf "\r\n%d:%d", 100 + (i * 7) % 300, 100 + (i * 13) % 200 }' \
  >"$out/walk.txt"
export LP_NUM_THREADS=4 QT_QPA_PLATFORM=xcb
# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"
last=16
# Side by side: a refused thread that the start cannot get past costs the
# start's bound (60 s) before the window gives up.
for n in $(seq "$last"); do
  (
    # An X server for each (see xserver.sh): xvfb-run -a side by side can
    # pick the same display twice.
    start_x_server 1280x1024x24 "$out/xvfb-$n.log" >"$out/xvfb-$n.out"
    status=0
    XDG_CONFIG_HOME=$out/config-$n LD_PRELOAD="$refuse" QUORV_REFUSED_THREAD=$n \
      timeout -s KILL 100 "$driver" "$out/walk.txt" >"$out/$n.out" 2>"$out/$n.err" || status=$?
    stop_x_server
    echo "$status" >"$out/$n.status"
  ) &
done
wait
failures=0
for n in $(seq "$last"); do
  status=$(cat "$out/$n.status")
  reason=$(grep -v -e '^refused thread' -e XDG_RUNTIME_DIR "$out/$n.err" | tail -1 || true)
  echo "thread $n refused: status $status, $(grep '^points ' "$out/$n.out" || echo "$reason")"
  case $status in
    0) grep -q '^points ' "$out/$n.out" || { echo "FAIL: thread $n: no end of the session"; failures=$((failures + 1)); } ;;
    1) grep -q 'not enough memory' "$out/$n.err" || { echo "FAIL: thread $n: status 1 without the reason"; failures=$((failures + 1)); } ;;
    137) echo "FAIL: thread $n: still running after 100 s"; failures=$((failures + 1)) ;;
    *) echo "FAIL: thread $n: status $status"; failures=$((failures + 1)) ;;
  esac
done
[ "$failures" -eq 0 ] || { echo "$failures of the refusals failed"; exit 1; }
echo "thread refusal test passed"
