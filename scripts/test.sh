#!/usr/bin/env bash
# Builds and runs every test: the ci preset (ASan + UBSan), then the platform under ThreadSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh ci
ctest --preset ci
bash scripts/setup.sh tsan
ctest --preset tsan
