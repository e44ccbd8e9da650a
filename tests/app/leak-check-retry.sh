#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a window test of the sanitizer build. Now and then, on a loaded
# machine, the leak checker itself crashes at exit: its tracer thread takes
# a signal while it stops the process's threads ("Tracer caught signal",
# "LeakSanitizer has encountered a fatal error"), after every test function
# has passed, and the run fails without a leak found or a test failed. Such
# a run, and only such a run, is made again, twice at most; a leak report
# or a test's own failure ends the run with its status at once.
# Usage: leak-check-retry.sh COMMAND [ARGUMENT...]
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3; do
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 0 ] || [ "$attempt" -eq 3 ] ||
    ! grep -q '^Tracer caught signal' "$log" ||
    ! grep -q 'LeakSanitizer has encountered a fatal error' "$log" ||
    grep -q 'LeakSanitizer: detected memory leaks' "$log" ||
    grep -q '^FAIL!' "$log"; then
    exit "$status"
  fi
  echo "leak-check-retry: the leak checker crashed at exit (run $attempt); running the test again"
done
