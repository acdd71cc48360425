#!/usr/bin/env bash
# Batch sampling end to end without a display: the chain is written, the
# process ends with status 0; a broken seed, too small a dataset, a refused
# set, a run that stops early or an output that cannot be written fails
# with status 1 and one true reason.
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
# A seed path written with backslashes loads like one with slashes.
log=$(env -u DISPLAY timeout 120 "$exe" -run+quit 'wrestling_small\wrestling_small.seed' "$work/bs.pp3d" 3 1 2>&1)
[ $? -eq 0 ] || { echo "$log" | tail -5; fail "a backslash seed path did not run"; }
[ "$(head -n1 "$work/bs.pp3d")" = "3" ] || fail "the backslash run wrote no chain of 3"

# A copy of the small dataset in which a test may damage one file.
small() {
  rm -rf "$work/small"
  mkdir "$work/small"
  cp wrestling_small/wrestling_small.seed wrestling_small/wrestling_small.pp2d \
    wrestling_small/wrestling_small.coordsys "$work/small/"
}
seed="$work/small/wrestling_small.seed"
# Prints the seed file with its joint lines (lines 3..36, A then B) changed
# as named: "hand_on_elbow" puts A's left hand on its elbow, "b_on_a" puts
# person B where person A stands.
seed_with() {
  awk -v prog="$1" 'NR <= 2 { print; next }
    { j = NR - 3; a[j] = $0 }
    END { for (j = 0; j < 34; j++) { line = a[j];
            if (prog == "hand_on_elbow" && j == 4) line = a[3];
            if (prog == "b_on_a" && j >= 17) line = a[j - 17];
            print line } }' wrestling_small/wrestling_small.seed
}

# A seed with a collapsed bone is refused at loading, naming file and bone.
small
seed_with hand_on_elbow > "$seed"
env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "$work/bone.pp3d" 5 1 > "$work/log3" 2>&1
[ $? -eq 1 ] || { tail -5 "$work/log3"; fail "a seed with a zero-length bone did not end with status 1"; }
grep -qx "fail to load $seed: person A's bone leftElbow-leftHand has zero length" "$work/log3" ||
  { tail -5 "$work/log3"; fail "the zero-length bone is not named"; }
[ ! -e "$work/bone.pp3d" ] || fail "output written for a malformed seed"

# A run that stops before its target keeps its chain but does not succeed:
# both persons in one place have no density at all.
small
seed_with b_on_a > "$seed"
env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "$work/early.pp3d" 5 1 > "$work/log4" 2>&1
[ $? -eq 1 ] || { tail -5 "$work/log4"; fail "a run stopped at its seed did not end with status 1"; }
grep -q "only 1 of 5 pose-pairs sampled: the seed density is zero" "$work/log4" ||
  { tail -5 "$work/log4"; fail "the early stop is not reported"; }
[ "$(head -n1 "$work/early.pp3d")" = "1" ] || fail "the chain of the early stop was not written"

# A singular camera frame: one message, the true one.
small
{ printf '0 0 0\n0 0 0\n0 0 0\n'; tail -n +4 wrestling_small/wrestling_small.coordsys; } \
  > "$work/small/wrestling_small.coordsys"
env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "$work/singular.pp3d" 5 1 > "$work/log5" 2>&1
[ $? -eq 1 ] || fail "a singular camera frame did not end with status 1"
grep -q "camera frame 0 is singular" "$work/log5" || fail "the singular frame is not reported"
! grep -q "nothing sampled" "$work/log5" || fail "a second, contradicting message follows the singular frame"

# An output that cannot be created refuses the run before sampling starts.
small
env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "$work/no/such/folder/out.pp3d" 5 1 > "$work/log6" 2>&1
[ $? -eq 1 ] || fail "an unwritable output did not end with status 1"
grep -q "cannot write the samples to $work/no/such/folder/out.pp3d: No such file or directory" "$work/log6" ||
  { tail -5 "$work/log6"; fail "the unwritable output is not reported before the run"; }
! grep -q "start count time" "$work/log6" || fail "sampling started although the output cannot be written"
# Chains started in the same second are independent: each process draws
# its own random numbers.
for i in 1 2 3; do
  env -u DISPLAY timeout 120 "$exe" -run+quit wrestling_small/wrestling_small.seed "$work/par$i.pp3d" 10 1 \
    > /dev/null 2>&1 &
done
wait
for i in 1 2 3; do [ "$(head -n1 "$work/par$i.pp3d")" = "10" ] || fail "parallel chain $i was not written"; done
[ "$(md5sum < "$work/par1.pp3d")" != "$(md5sum < "$work/par2.pp3d")" ] &&
  [ "$(md5sum < "$work/par2.pp3d")" != "$(md5sum < "$work/par3.pp3d")" ] &&
  [ "$(md5sum < "$work/par1.pp3d")" != "$(md5sum < "$work/par3.pp3d")" ] ||
  fail "chains started together are identical"
echo "PASS"
