#!/usr/bin/env bash
# Sets up, builds and runs the soak run: every mode at once for an hour (or the given minutes),
# with memory, frame counts and every recorded movie checked. Further arguments go to the program
# (see build/tests/soak/revuza_soak --help).
# Usage: scripts/soak.sh [minutes] [revuza_soak options...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
minutes=60
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  minutes=$1
  shift
fi
"$here/scripts/setup.sh" "$here/build"
exec "$here/build/tests/soak/revuza_soak" --minutes "$minutes" "$@"
