#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the AddressSanitizer/UBSan build
# and the ThreadSanitizer build of the threaded tests.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$here/scripts/setup.sh" "$here/build"
ctest --test-dir "$here/build" --output-on-failure --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$here/scripts/setup.sh" "$here/build-asan" -DREVUZA_ASAN=ON -DREVUZA_BENCHMARKS=OFF
ctest --test-dir "$here/build-asan" --output-on-failure --parallel "$jobs" --label-exclude packaging

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp"
"$here/scripts/setup.sh" "$here/build-tsan" -DREVUZA_TSAN=ON -DREVUZA_BENCHMARKS=OFF
ctest --test-dir "$here/build-tsan" --output-on-failure --parallel "$jobs" --label-regex threads
