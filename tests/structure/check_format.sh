#!/usr/bin/env bash
# Fails when a tracked source file differs from what clang-format makes of it.
# Usage: check_format.sh source-dir
set -euo pipefail
cd "$1"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
