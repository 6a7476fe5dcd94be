#!/usr/bin/env bash
# The one command for a fresh machine: installs what is missing, builds the release preset and
# runs fdtframe with the given arguments (the demo without any). JOBS sets the build jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
echo "== run.sh: installing what is missing and building the release preset"
bash scripts/setup.sh release
program=build/release/frame/fdtframe/fdtframe
[ $# -gt 0 ] || set -- demo
echo "== run.sh: $program $*"
exec "$program" "$@"
