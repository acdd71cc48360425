#!/usr/bin/env bash
# run_target.sh TARGET ENGINE SECONDS SEED...
# Runs one fuzz target over its seeds. ENGINE "libfuzzer": the seeds are
# copied into a scratch corpus and mutated for SECONDS from a fixed seed, so
# that a run finds the same inputs every time; any finding fails.
# ENGINE "replay": every seed file is run once. Missing seeds are skipped.
# The fault classes of the mesh oracle that open_findings/open_classes lists
# for this target are reported, not failed (FUZZ_TOLERATE), until fixed; an
# open "hang" skips the mutation.
set -euo pipefail
target=$1 engine=$2 seconds=$3
shift 3
name=$(basename "$target")
open_classes=$(dirname "$0")/open_findings/open_classes
if [ -z "${FUZZ_TOLERATE+set}" ] && [ -f "$open_classes" ]; then
  FUZZ_TOLERATE=$(awk -v t="${name#fuzz_}" '$1 == t { print $2 }' "$open_classes")
  export FUZZ_TOLERATE
  if [ -n "$FUZZ_TOLERATE" ]; then echo "open fault classes, reported only: $FUZZ_TOLERATE"; fi
fi
seeds=()
for s in "$@"; do [ -e "$s" ] && seeds+=("$s"); done

if [ "$engine" = replay ]; then
  exec "$target" "${seeds[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
for s in "${seeds[@]}"; do
  if [ -d "$s" ]; then find "$s" -maxdepth 1 -type f -exec cp {} "$work/corpus/" \; ; else cp "$s" "$work/corpus/"; fi
done
# First every seed and reproducer as it is, then mutation for a while,
# unless the target has an open "hang" finding: a mutation would soon meet
# it, and no timeout can tell a known hang from a new one.
"$target" -runs=0 "$work/corpus"
case ",${FUZZ_TOLERATE:-}," in
  *,hang,*) echo "open hang finding: no mutation"; exit 0 ;;
esac
set +e
"$target" -seed=1 -max_total_time="$seconds" -timeout=120 -rss_limit_mb=3072 -max_len=65536 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  for a in "$work"/artifacts/*; do [ -e "$a" ] && { echo "finding: $a"; base64 "$a" | head -c 4000; echo; }; done
fi
exit "$status"
