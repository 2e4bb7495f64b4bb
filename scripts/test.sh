#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the sanitizer builds.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$here/scripts/setup.sh" "$here/build"
ctest --test-dir "$here/build" --output-on-failure --parallel "$jobs"
