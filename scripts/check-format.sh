#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ source of the tree differs from what clang-format makes of
# it with the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror
