#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds quorv twice (optimised with warnings as
# errors, and with AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test headless under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc)
run_suite() {
  local preset=$1
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --preset "$preset" -j "$jobs" --timeout 900
}

run_suite ci
if [ "${QUORV_SKIP_ASAN:-0}" != 1 ]; then
  run_suite asan
fi
