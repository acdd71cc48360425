#!/usr/bin/env bash
# No mode writes over a file it reads, and a mode given too little says so:
# a chain named like a joint-angle model file or a part mesh (by any
# spelling or link) is refused before sampling, the distance matrices and
# the retrieval's track never replace what they are computed from, a
# retrieval or render-app run without all its arguments names them, and an
# annotation count that is no whole number is blamed on its own line. Every
# refusal ends with status 1, opens no window and leaves every file as it
# was.
source "$(dirname "$0")/cli_setup.bash" "$@"

# Copies, not links, of the program's data: a run that wrote over them
# must not damage the build's own.
mkdir "$work/run" "$work/logs"
cd "$work/run" || fail "no work folder"
logs=$work/logs
cp "$data"/wrestling_small/wrestling_small.{seed,pp2d,coordsys} .
cp -r "$data/jointAngleModel_v2" "$data/parts" .
seed=wrestling_small.seed

fingerprint() { md5sum wrestling_small.* jointAngleModel_v2/* parts/* | md5sum; }

# <expected status> <log> <args...>: without a display and with one when
# there is one; the run must end by itself (a viewer left open would be
# ended by the timeout, status 124) and never try to open a window.
run() {
  local want=$1 log=$2
  shift 2
  env -u DISPLAY timeout 120 "$exe" "$@" > "$logs/$log" 2>&1
  local status=$?
  [ $status -eq "$want" ] || { tail -5 "$logs/$log"; fail "$* ended with status $status, not $want"; }
  ! grep -q "Can't open display" "$logs/$log" || fail "$* tried to open a window"
  if [ -n "${DISPLAY:-}" ]; then
    timeout 20 "$exe" "$@" > "$logs/$log.shown" 2>&1
    status=$?
    [ $status -eq "$want" ] || fail "$* ended with status $status, not $want, on a display"
  fi
}

# Chains over the program's model data.
ln parts/capsule_vertical.obj hardlink.obj
ln -s parts/2sphere.obj symlink.obj
before=$(fingerprint)
listing=$(ls -R)
for output in jointAngleModel_v2/bounds.txt jointAngleModel_v2/boundary_10.txt \
  "$work/run/jointAngleModel_v2/E2.txt" ./jointAngleModel_v2/../jointAngleModel_v2/angleSprd.txt \
  parts/sphere.obj parts/../parts/roundedCuboid.obj hardlink.obj symlink.obj; do
  env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "$output" 3 1 > "$logs/chain" 2>&1
  status=$?
  [ $status -eq 1 ] || { tail -5 "$logs/chain"; fail "output $output ended with status $status"; }
  grep -q "^cannot write the samples to $output: it is .*, which the run reads; the run is refused.$" "$logs/chain" ||
    { tail -5 "$logs/chain"; fail "output $output: no reason"; }
  ! grep -q "start count time" "$logs/chain" || fail "output $output: sampling started"
  [ "$(fingerprint)" = "$before" ] || fail "output $output changed the program's data"
  [ "$(ls -R)" = "$listing" ] || fail "output $output left a file"
done
rm hardlink.obj symlink.obj

# The distance matrices over their own set: refused, the set kept, no
# matrix written.
{ echo 5; sed -n "2,$((1 + 5 * 34))p" wrestling_small.pp2d; } > five.pp2d
for name in disMatIC.txt disMatCC.txt; do
  for given in "$name" "./$name" "$work/run/$name" link.pp2d; do
    rm -f disMat*.txt link.pp2d
    cp five.pp2d "$name"
    ln -s "$name" link.pp2d
    before=$(md5sum "$name")
    run 1 matrix -exportIcoordDisMat "$given"
    grep -q "^cannot write $name: it is $given, the set the matrices are computed from; the distance matrices are not computed.$" \
      "$logs/matrix" || { tail -5 "$logs/matrix"; fail "set $given ($name): no reason"; }
    [ "$(md5sum "$name")" = "$before" ] || fail "set $given ($name) was written over"
    [ "$(ls disMat*.txt)" = "$name" ] || fail "set $given ($name): a matrix was written"
  done
done
rm -f disMat*.txt link.pp2d

# The retrieval's track over one of its pose-pair lists.
{ echo 1; sed -n "2,35p" "$data/wrestling/wrestling.pp3d"; } > one.pp3d
cp one.pp3d avgDisTrack.txt
before=$(md5sum avgDisTrack.txt)
run 1 track -retrieval "$data/wrestling/wrestling.pp2d" one.pp3d avgDisTrack.txt one.pp3d one.pp3d
grep -qxF "cannot write avgDisTrack.txt: it is avgDisTrack.txt, which the retrieval reads; the retrieval is refused." \
  "$logs/track" || { tail -5 "$logs/track"; fail "a track over a pose-pair list: no reason"; }
[ "$(md5sum avgDisTrack.txt)" = "$before" ] || fail "the retrieval wrote over its pose-pair list"

# Tools given too few arguments: what they need, status 1, no window, an
# earlier result kept.
echo 0.5 > avgDisTrack.txt
track=$(md5sum avgDisTrack.txt one.pp3d five.pp2d)
run 1 few -retrieval five.pp2d one.pp3d one.pp3d one.pp3d
grep -qxF "usage: kalvora -retrieval <annotation set> <pose-pair list 1> <pose-pair list 2> <pose-pair list 3> <pose-pair list 4>" \
  "$logs/few" || { tail -5 "$logs/few"; fail "-retrieval with three lists does not say what it needs"; }
run 1 few -retrieval five.pp2d
grep -q "^usage: kalvora -retrieval " "$logs/few" || fail "-retrieval with no list does not say what it needs"
run 1 few -renderapp wrestling_small
grep -qxF "usage: kalvora -renderapp <dataset folder> <pose-pair list>" "$logs/few" ||
  fail "-renderapp without a list does not say what it needs"
[ "$(md5sum avgDisTrack.txt one.pp3d five.pp2d)" = "$track" ] || fail "a refused tool changed a file"

# An annotation count with a fraction: refused on its own line.
entries=$(head -n1 wrestling_small.pp2d)
sed -i "1s/.*/$entries.0/" wrestling_small.pp2d
before=$(fingerprint)
run 1 count -run+quit "$seed" chain.pp3d 3 1
grep -qxF "fail to load wrestling_small.pp2d: line 1, the annotation count: \"$entries.0\" is not a count" "$logs/count" ||
  { grep "fail to load" "$logs/count"; fail "a count of $entries.0 is not blamed on line 1"; }
[ "$(fingerprint)" = "$before" ] || fail "the refused count changed a file"
[ ! -e chain.pp3d ] || fail "a chain was written for a refused count"
echo "PASS"
