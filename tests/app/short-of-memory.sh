#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window short of memory after start-up: the heavy session of
# quorv_short_of_memory_window under address-space limits from too small to
# build the window to roomy. At every size the process ends by itself, with
# status 0 (the window stood to the end; any box it showed says "Not enough
# memory to ...") or 1 (the window could not be built, and said so), never by
# a signal or an abort, and within two minutes. Every size is run; the
# failures are counted at the end.
# Usage: short-of-memory.sh DRIVER OUT_DIR
set -euo pipefail
driver=$1
out=$2
rm -rf "$out"
mkdir -p "$out/config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

awk 'BEGIN { printf "[velkmarin.eilute.BUTINAI.turi.buti.faile]"
             for (i = 0; i < 500000; i++) printf "\r\n%d:%d", 100 + (i * 7) % 300, 100 + (i * 13) % 200 }' \
  >"$out/walk.txt"
# As many raster threads as the GL tests use, so that how much address space
# the software GL takes does not follow the machine's cores.
export LP_NUM_THREADS=4 XDG_CONFIG_HOME=$out/config QT_QPA_PLATFORM=xcb
for mb in 100 140 200 300 400 600 800 1000 1500 2000; do
  status=0
  timeout -s KILL 120 prlimit --as=$((mb << 20)) "$driver" "$out/walk.txt" >"$out/$mb.out" 2>"$out/$mb.err" || status=$?
  echo "$mb MB: status $status, $(grep -c '^box: ' "$out/$mb.out" || true) boxes, $(grep '^points ' "$out/$mb.out" || echo 'no points line')"
  grep '^box: ' "$out/$mb.out" | sort | uniq -c | sed 's/^/    /' || true
  case $status in
    0)
      grep -q '^points ' "$out/$mb.out" || fail "$mb MB: no end of the session"
      # Boxes are the loader's notice or a short-of-memory message.
      if grep '^box: ' "$out/$mb.out" | grep -v -e 'Not enough memory to ' -e 'loaded successfully' -e 'not enough memory' >"$out/$mb.other"; then
        fail "$mb MB: unexpected box: $(cat "$out/$mb.other")"
      fi
      ;;
    1)
      grep -q 'not enough memory' "$out/$mb.err" || fail "$mb MB: status 1 without the reason: $(tail -3 "$out/$mb.err")"
      ;;
    137)
      fail "$mb MB: still running after 120 s: $(tail -5 "$out/$mb.err")"
      ;;
    *)
      fail "$mb MB: status $status: $(tail -5 "$out/$mb.err")"
      ;;
  esac
done
[ "$failures" -eq 0 ] || { echo "$failures of the sizes failed"; exit 1; }
echo "short of memory test passed"
