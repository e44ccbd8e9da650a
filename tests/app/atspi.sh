#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the AT-SPI tree test: a private session bus, the accessibility bus on
# it, quorv with its accessibility bridge on, then the reader.
#   atspi.sh QUORV READER BUS_LAUNCHER WORKDIR
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  mkdir -p "$4"
  exec dbus-run-session -- "$0" --inside "$@"
fi
shift
quorv=$1 reader=$2 launcher=$3 work=$4
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$launcher" --launch-immediately &
bus=$!
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$quorv" &
window=$!
status=0
"$reader" || status=$?
kill "$window" "$bus" 2>/dev/null || true
wait "$window" "$bus" 2>/dev/null || true
exit "$status"
