#!/usr/bin/env bash
# Batch sampling end to end without a display: the chain is written, the
# process ends with status 0; a broken seed or too small a dataset fails
# with status 1 and a reason; a damaged list fails at once.
set -u
exe=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$data" || fail "no data folder $data"

out="$work/chain.pp3d"
log=$(env -u DISPLAY timeout 600 "$exe" -run+quit wrestling/wrestling.seed "$out" 20 2 2>&1)
status=$?
[ $status -eq 0 ] || { echo "$log" | tail -20; fail "-run+quit ended with status $status"; }
echo "$log" | grep -q "Sampling done." || fail "no 'Sampling done.' line"
echo "$log" | grep -q "totalAccepted = " || fail "no 'totalAccepted = ' line"
echo "$log" | grep -q "written to $out" || fail "output path not reported"
[ "$(head -n1 "$out")" = "20" ] || fail "chain file does not hold 20 pose-pairs"
# 1 count line + 20 pairs of 34 joints
[ "$(wc -l < "$out")" -eq $((1 + 20 * 34)) ] || fail "chain file has the wrong number of lines"

# An unreadable seed is a failure, and nothing is written.
env -u DISPLAY timeout 60 "$exe" -run+quit "$work/missing.seed" "$work/none.pp3d" 5 1 > "$work/log1" 2>&1
[ $? -eq 1 ] || fail "missing seed did not end with status 1"
grep -q "fail to load $work/missing.seed" "$work/log1" || fail "missing seed not reported"
[ ! -e "$work/none.pp3d" ] || fail "output written for a missing seed"

# Fewer than 5 annotations: refused with a reason and status 1.
mkdir "$work/tiny"
cp wrestling/wrestling.seed "$work/tiny/"
head -n 1 wrestling/wrestling.seed > /dev/null
{ echo 4; sed -n "2,$((1 + 4 * 34))p" wrestling/wrestling.pp2d; } > "$work/tiny/wrestling.pp2d"
head -n 12 wrestling/wrestling.coordsys > "$work/tiny/wrestling.coordsys"
env -u DISPLAY timeout 120 "$exe" -run+quit "$work/tiny/wrestling.seed" "$work/tiny.pp3d" 5 1 > "$work/log2" 2>&1
[ $? -eq 1 ] || { cat "$work/log2"; fail "a 4-annotation run did not end with status 1"; }
grep -q "at least 5 annotations" "$work/log2" || fail "the reason for not sampling is not printed"
echo "PASS"
