#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the AddressSanitizer/UBSan build,
# the ThreadSanitizer build of the threaded tests and the short runs of the fuzz targets.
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

# What testing adds to what building and running need (scripts/setup.sh installs both).
export REVUZA_TEST_PACKAGES="ffmpeg imagemagick libimage-exiftool-perl
  xvfb xauth x11-utils x11-xserver-utils xdotool poppler-utils xclip weston
  xserver-xorg-core xserver-xorg-video-dummy
  cups cups-bsd printer-driver-cups-pdf
  clang libclang-rt-14-dev clang-format clang-tidy
  desktop-file-utils appstream pulseaudio pulseaudio-utils"

status=0
"$here/scripts/setup.sh" "$here/build"
run_ctest "$here/build" || status=1

# The narrow checks of .clang-tidy over the program's own sources: any finding fails.
if git -C "$here" ls-files -z 'media/*.cpp' 'sources/*.cpp' 'canvas/*.cpp' 'app/*.cpp' 'widgets/*.cpp' \
    'tools/*.cpp' 'ui/*.cpp' 'entry/*.cpp' | (cd "$here" && xargs -0 -P "$jobs" -n 4 clang-tidy -p "$here/build" --quiet); then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  status=1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$here/scripts/setup.sh" "$here/build-asan" -DREVUZA_ASAN=ON -DREVUZA_BENCHMARKS=OFF
run_ctest "$here/build-asan" --label-exclude packaging || status=1

"$here/scripts/setup.sh" "$here/build-tsan" -DREVUZA_TSAN=ON -DREVUZA_BENCHMARKS=OFF
run_ctest "$here/build-tsan" --label-regex threads || status=1

# The fuzz targets: clang with libFuzzer, ASan and UBSan, each run briefly over its seed corpus.
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREVUZA_FUZZ=ON >/dev/null
cmake --build "$here/build-fuzz" --parallel "$jobs" --target revuza_fuzzers
run_ctest "$here/build-fuzz" --label-regex fuzz || status=1

echo "all builds: $passed passed, $failed failed"
exit $status
