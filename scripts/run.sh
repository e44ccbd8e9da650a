#!/usr/bin/env bash
# Installs what is missing, builds quorv and starts the editor. Arguments are
# passed on to the editor (a point file to load, --help, --version).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target quorv
exec ./build/release/app/quorv "$@"
