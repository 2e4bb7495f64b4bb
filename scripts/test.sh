#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the AddressSanitizer/UBSan build
# and the ThreadSanitizer build of the threaded tests.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
passed=0
failed=0

# run_ctest build-dir [ctest arguments...]: runs and adds its counts to the totals.
run_ctest() {
  local dir=$1 log status=0
  shift
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@" 2>&1 | tee "$log" || status=$?
  local total fails
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  fails=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
  rm -f "$log"
  passed=$((passed + ${total:-0} - ${fails:-0}))
  failed=$((failed + ${fails:-0}))
  return $status
}

status=0
"$here/scripts/setup.sh" "$here/build"
run_ctest "$here/build" || status=1

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$here/scripts/setup.sh" "$here/build-asan" -DREVUZA_ASAN=ON -DREVUZA_BENCHMARKS=OFF
run_ctest "$here/build-asan" --label-exclude packaging || status=1

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp"
"$here/scripts/setup.sh" "$here/build-tsan" -DREVUZA_TSAN=ON -DREVUZA_BENCHMARKS=OFF
run_ctest "$here/build-tsan" --label-regex threads || status=1

echo "all builds: $passed passed, $failed failed"
exit $status
