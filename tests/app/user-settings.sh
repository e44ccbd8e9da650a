#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Window tests on a machine whose user has settings of their own: a
# quorv.conf with a recent file and a preview of one level in the real
# place (~/.config, no XDG_CONFIG_HOME). Each test must pass as it does on
# a fresh machine, and leave that folder as it was: nothing changed,
# nothing added.
# Usage: user-settings.sh OUT_DIR TEST_BINARY...
set -euo pipefail
out=$1
shift

fail() { echo "FAIL: $*"; exit 1; }

for bin in "$@"; do
  name=$(basename "$bin")
  home=$out/$name/home
  conf="$home/.config/Local AppWizard-Generated Applications"
  rm -rf "$out/$name"
  mkdir -p "$conf"
  printf '[Recent%%20File%%20List]\nFile1=%s/curve.txt\n\n[Settings]\nPreviewLevels=1\n' \
    "$home" >"$conf/quorv.conf"
  cp "$conf/quorv.conf" "$out/$name/quorv.conf.before"
  status=0
  # A test function that waits for ever is ended after a minute, with the
  # place it waited at.
  env -u XDG_CONFIG_HOME HOME="$home" QTEST_FUNCTION_TIMEOUT=60000 \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" || status=$?
  [ "$status" -eq 0 ] || fail "$name ended with status $status beside the user's settings"
  cmp -s "$conf/quorv.conf" "$out/$name/quorv.conf.before" ||
    fail "$name changed the user's settings: $(diff "$out/$name/quorv.conf.before" "$conf/quorv.conf" || true)"
  added=$(find "$home/.config" -type f ! -path "$conf/quorv.conf")
  [ -z "$added" ] || fail "$name wrote into the user's settings folder: $added"
  echo "$name passed beside the user's settings"
done
