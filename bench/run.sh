#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the scan benchmark; arguments go to bench_scan
# ([TABLE] [RECORDS]). VOK_BENCH_BUILD chooses the build folder (default build-release/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VOK_BENCH_BUILD:-$root/build-release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOK_BENCH=ON >/dev/null
cmake --build "$build" --target bench_scan
"$build/bench/bench_scan" "$@"
