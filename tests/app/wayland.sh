#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the Wayland window test under a headless Weston of its own, with no X
# display in reach, as a Wayland session without Xwayland would be.
# Usage: wayland.sh TEST_BINARY OUT_DIR
set -euo pipefail
test_bin=$1
out=$2
rm -rf "$out"
mkdir -p "$out/runtime"
chmod 700 "$out/runtime"
export XDG_RUNTIME_DIR=$out/runtime
socket=quorv-test
# The CPU renderer composes the windows, so that its screenshots show what a
# user would see; --debug offers the screenshot tool.
weston --backend=headless-backend.so --use-pixman --debug --socket=$socket --width=1024 --height=768 \
  --idle-time=0 >"$out/weston.log" 2>&1 &
weston=$!
trap 'kill $weston 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$out/weston.log"; echo "FAIL: weston did not start"; exit 1; }
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=$socket "$test_bin"
