#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
for preset in release sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  if [ "$preset" = release ]; then
    # Once more in a random order: no test may lean on what an earlier one left behind.
    seed=$(( $(date +%s) % 100000 + 1 ))
    for binary in build/release/tests/pg_*_tests; do
      echo "== $binary shuffled, seed $seed (replay: --gtest_shuffle --gtest_random_seed=$seed)"
      "$binary" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
    done
  fi
done
