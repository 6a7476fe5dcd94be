#!/usr/bin/env bash
# Builds and runs every test: the ci preset (ASan + UBSan), which also replays every fuzz corpus
# (ctest label "fuzz"), then all of them under ThreadSanitizer.
# JOBS sets the number of build and test jobs (default: all processors).
set -euo pipefail
export JOBS=${JOBS:-$(nproc)}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh ci
ctest --preset ci -j "$JOBS"
bash scripts/setup.sh tsan
ctest --preset tsan -j "$JOBS"
