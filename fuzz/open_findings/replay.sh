#!/usr/bin/env bash
# open_findings/replay.sh [BUILD_DIR] [SECONDS]
# Runs every open finding (open_findings/<target>/*) once with every oracle
# class strict and says for each whether it fails still (with the fault),
# hangs (more than SECONDS, default 60), runs slow (passes, but takes more
# than a quarter of a second: a runaway the oracle cannot see, its mesh
# being too large to check) or passes: a passing one moves to
# reproducers/<target>/ and its row leaves README.md.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
limit=${2:-60}
export FUZZ_TOLERATE=
for dir in "$here"/*/; do
  t=$(basename "$dir")
  bin=$build/fuzz/fuzz_$t
  [ -x "$bin" ] || { echo "no $bin"; continue; }
  for f in "$dir"*; do
    [ -f "$f" ] || continue
    start=$(date +%s%N)
    out=$(timeout "$limit" "$bin" "$f" 2>&1)
    rc=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    if [ $rc -eq 124 ]; then
      echo "HANG   $t/$(basename "$f")"
    elif [ $rc -ne 0 ]; then
      why=$(grep -m1 -E "fuzz oracle:|ERROR:|runtime error" <<<"$out" | sed 's/ at (.*) after / after /')
      echo "FAIL   $t/$(basename "$f"): $why"
    elif [ $ms -gt 250 ]; then
      echo "SLOW   $t/$(basename "$f"): $ms ms"
    else
      echo "PASS   $t/$(basename "$f")"
    fi
  done
done
