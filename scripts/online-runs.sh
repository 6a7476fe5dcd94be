#!/usr/bin/env bash
# Runs `fdtframe --hartip=127.0.0.1:<port> online` against `fdtframe simulate` in a process of its
# own, the given number of times (default 200), in a temporary folder with a registry and project of
# its own. Fails at the first run that exits other than 0 or leaves a core dump.
#   scripts/online-runs.sh [<fdtframe>] [<runs>]    (default: the release build's program)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$top/build/release/frame/fdtframe/fdtframe}")
runs=${2:-200}
work=$(mktemp -d "${TMPDIR:-/tmp}/fdtframe-online-runs-XXXXXX")
simulator=
cleanup() {
  if [ -n "$simulator" ]; then
    kill "$simulator" 2>/dev/null || true
    wait "$simulator" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export DTM_REGISTRY_DIR="$work/registry" DTM_APPDATA_DIR="$work"
cd "$work"
ulimit -c unlimited 2>/dev/null || true

"$program" register >setup.log 2>&1 || { cat setup.log; exit 1; }
"$program" --quiet new plant.fdtproject PT-1 >>setup.log 2>&1 || { cat setup.log; exit 1; }

"$program" simulate --port 0 >simulate.out 2>simulate.err &
simulator=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^simulated transmitter on 127\.0\.0\.1:\([0-9]*\).*/\1/p' simulate.out)
  [ -n "$port" ] && break
  kill -0 "$simulator" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "online-runs: the simulator did not start"
  cat simulate.err
  exit 1
fi

for run in $(seq "$runs"); do
  status=0
  "$program" --quiet --hartip="127.0.0.1:$port" online plant.fdtproject PT-1 >run.out 2>run.err || status=$?
  cores=$(find . -maxdepth 1 -name 'core*' -print -quit)
  if [ "$status" -ne 0 ] || [ -n "$cores" ]; then
    echo "online-runs: run $run of $runs exited with $status${cores:+, core dump $cores}"
    tail -n 20 run.err
    exit 1
  fi
done
if ! kill -0 "$simulator" 2>/dev/null; then
  echo "online-runs: the simulator ended during the runs"
  cat simulate.err
  exit 1
fi
echo "online-runs: $runs runs of online against the simulator, each exited with 0"
