#!/usr/bin/env bash
# The program as installed: `cmake --install` of the whole build into an
# empty prefix puts kalvora into bin/ and its generated data into
# share/kalvora/; run from that folder, as from build/bin/, it samples a
# short chain with no display and without the build tree's library path.
#   check_program_install.sh <build dir> <work dir> <cmake>
set -u
build=$1
work=$2
cmake=$3
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
stage=$work/stage
"$cmake" --install "$build" --prefix "$stage" > "$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "cmake --install failed"; }
exe=$stage/bin/kalvora
[ -x "$exe" ] || fail "no bin/kalvora"
data=$stage/share/kalvora
for d in jointAngleModel_v2 parts wrestling; do
  [ -d "$data/$d" ] || fail "no share/kalvora/$d"
done
[ -f "$data/wrestling/wrestling.seed" ] || fail "no demo seed installed"
ldd "$exe" | grep -q "libtrivane2d.so.1 => $stage/" || { ldd "$exe"; fail "kalvora does not load the installed library"; }

cd "$data" || fail "cannot enter $data"
out=$work/chain.pp3d
log=$(env -u DISPLAY -u LD_LIBRARY_PATH timeout 300 "$exe" -run+quit wrestling/wrestling.seed "$out" 10 2 2>&1)
status=$?
[ $status -eq 0 ] || { echo "$log" | tail -20; fail "the installed kalvora ended with status $status"; }
[ "$(head -n1 "$out")" = "10" ] || fail "the chain does not hold 10 pose-pairs"
cd / && rm -rf "$work"
echo "PASS"
