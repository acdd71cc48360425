#!/usr/bin/env bash
# The tool modes end with their own result: a distance-matrix export that
# cannot write its matrices, or a refused retrieval, ends with status 1 at
# once (no viewer opens, also where there is a display); a tool that did its
# job on a machine without a display ends with status 0.
source "$(dirname "$0")/cli_setup.bash" "$@"
mkdir "$work/run" "$work/logs"
cd "$work/run" || fail "no work folder"
logs=$work/logs
ln -s "$data/parts" parts
ln -s "$data/jointAngleModel_v2" jointAngleModel_v2

{ echo 20; sed -n "2,$((1 + 20 * 34))p" "$data/wrestling_small/wrestling_small.pp2d"; } > set.pp2d
{ echo 2; sed -n "2,$((1 + 2 * 34))p" "$data/wrestling/wrestling.pp3d"; } > two.pp3d
big=$data/wrestling/wrestling.pp2d

# <expected status> <display: none or shown> <args...>: the run must end by
# itself (a viewer left open would be ended by the timeout, status 124).
expect() {
  local want=$1 display=$2
  shift 2
  local log="$logs/$*"
  log=${log// /_}
  log=${log//\//_}
  log="$logs/${log##*/}"
  if [ "$display" = none ]; then
    env -u DISPLAY timeout 60 "$exe" "$@" > "$log" 2>&1
  else
    timeout 20 "$exe" "$@" > "$log" 2>&1
  fi
  local status=$?
  [ $status -eq "$want" ] || { tail -5 "$log"; fail "$* ($display display) ended with status $status, not $want"; }
  ! grep -q "Can't open display" "$log" || fail "$* ($display display) tried to open a window"
}

displays=(none)
[ -n "${DISPLAY:-}" ] && displays+=(shown)

# Successes without a display.
expect 0 none -exportIcoordDisMat set.pp2d
[ "$(wc -l < disMatIC.txt)" -eq 20 ] && [ "$(wc -l < disMatCC.txt)" -eq 20 ] || fail "matrices not written"
expect 0 none -retrieval "$big" two.pp3d two.pp3d two.pp3d two.pp3d
[ "$(wc -l < avgDisTrack.txt)" -eq 8 ] || fail "retrieval track not written"

for display in "${displays[@]}"; do
  # Matrices that cannot be written: the earlier ones stay.
  rm -f disMatIC.txt
  mkdir disMatIC.txt
  before=$(md5sum disMatCC.txt)
  expect 1 "$display" -exportIcoordDisMat set.pp2d
  [ "$(md5sum disMatCC.txt)" = "$before" ] || fail "the matrix beside the unwritable one changed"
  rmdir disMatIC.txt
  expect 1 "$display" -exportIcoordDisMat missing.pp2d

  # Refused retrievals: too few annotations, no pose-pairs, a track that
  # cannot be written; the earlier track stays.
  track=$(md5sum avgDisTrack.txt)
  expect 1 "$display" -retrieval set.pp2d two.pp3d two.pp3d two.pp3d two.pp3d
  expect 1 "$display" -retrieval missing.pp2d two.pp3d two.pp3d two.pp3d two.pp3d
  expect 1 "$display" -retrieval "$big" none1.pp3d none2.pp3d none3.pp3d none4.pp3d
  [ "$(md5sum avgDisTrack.txt)" = "$track" ] || fail "a refused retrieval changed the track"
  mv avgDisTrack.txt track.keep
  mkdir avgDisTrack.txt
  expect 1 "$display" -retrieval "$big" two.pp3d two.pp3d two.pp3d two.pp3d
  rmdir avgDisTrack.txt
  mv track.keep avgDisTrack.txt
done
echo "PASS"
