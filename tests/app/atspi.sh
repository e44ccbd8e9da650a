#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the AT-SPI tree test: a private session bus, the accessibility bus on
# it, quorv with its accessibility bridge on, then the reader.
#   atspi.sh QUORV READER BUS_LAUNCHER WORKDIR
set -euo pipefail
# An X server of its own, so that the window takes the focus from no other
# test's, and a session bus of its own.
if [ -z "${QUORV_ATSPI_SERVER:-}" ]; then
  mkdir -p "$4"
  QUORV_ATSPI_SERVER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
    dbus-run-session -- bash "$0" "$@"
fi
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
