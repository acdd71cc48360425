#!/usr/bin/env bash
# run_campaign.sh [SECONDS] [BUILD_DIR]
# A longer fuzzing campaign: every target of a libFuzzer build (see
# ./kalvora.sh sanitize) runs SECONDS (default 600) over its seeds, one after
# another; the findings are left in BUILD_DIR/fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${2:-build-sanitize}
out=$build/fuzz-findings
mkdir -p "$out"
failed=0
for t in "$build"/fuzz/fuzz_*; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  echo "== $name, $seconds s"
  corpus=$out/$name.corpus
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"${name#fuzz_}"/* fuzz/reproducers/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  "$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -max_len=65536 \
    -artifact_prefix="$out/$name-" "$corpus" || failed=1
done
exit $failed
