#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds
# the given preset (default: ci). JOBS sets the number of build jobs (default: all processors).
set -euo pipefail
preset=${1:-ci}
jobs=${JOBS:-$(nproc)}
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
          libfreetype-dev fonts-dejavu-core libpng-dev libx11-dev libxext-dev libxtst-dev xvfb)
# The clang presets: the lock-annotation check, and libFuzzer with its sanitizers.
case "$preset" in
  clang|fuzz) packages+=(clang libclang-rt-dev) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cd "$top"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
