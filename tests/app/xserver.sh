# SPDX-License-Identifier: MIT
# Sourced by the window scripts: an X server of the script's own.
#
# start_x_server SCREEN LOG starts Xvfb with the screen SCREEN (as
# "1800x1400x24") on a free display, exports DISPLAY and waits until the
# server answers. A server that does not come up or does not answer within
# 10 s is ended and replaced by a new one, three servers at most; the script
# then fails saying so. stop_x_server ends the server (the caller's EXIT
# trap should call it). QUORV_X_SERVER_REFUSE=N takes the first N servers
# as not answering, to exercise the replacement.
x_server_pid=
x_servers_started=0

stop_x_server() {
  if [ -n "$x_server_pid" ]; then
    kill "$x_server_pid" 2>/dev/null || true
    wait "$x_server_pid" 2>/dev/null || true
    x_server_pid=
  fi
}

# One server: 0 when it answers on $DISPLAY, 1 (with it ended) when not.
try_x_server() {
  local screen=$1 log=$2 fdfile display=
  fdfile=$(mktemp)
  # Xvfb writes the display number it took to this file once it listens.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fdfile" >>"$log" 2>&1 &
  x_server_pid=$!
  x_servers_started=$((x_servers_started + 1))
  for _ in $(seq 100); do
    display=$(head -1 "$fdfile" 2>/dev/null || true)
    [ -n "$display" ] && break
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$fdfile"
  if [ "$x_servers_started" -le "${QUORV_X_SERVER_REFUSE:-0}" ]; then
    echo "the X server on :$display is taken as not answering"
    stop_x_server
    return 1
  fi
  if [ -n "$display" ]; then
    export DISPLAY=:$display
    for _ in $(seq 100); do
      xprop -root >/dev/null 2>&1 && return 0
      kill -0 "$x_server_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  echo "the X server ${display:+on :$display }did not answer: $(tail -2 "$log" | tr '\n' ' ')"
  stop_x_server
  return 1
}

start_x_server() {
  local attempt
  for attempt in 1 2 3; do
    if try_x_server "$1" "$2"; then
      return 0
    fi
    if [ "$attempt" -lt 3 ]; then
      echo "starting another X server"
    fi
  done
  echo "FAIL: no X server answered in three attempts"
  exit 1
}
