#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the editor needs, builds the editor and quorv-script, and
# starts the editor. Arguments are passed on to it (a point file to load,
# --help, --version).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target quorv quorv-script
exec ./build/release/app/quorv "$@"
