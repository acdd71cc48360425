#!/usr/bin/env bash
# A batch run never loses a file: runs without an output name that end in
# the same second each keep their chain under a name of their own and say
# which; an output that is one of the run's own inputs, or a number where
# the output name belongs, is refused with status 1 and nothing written.
source "$(dirname "$0")/cli_setup.bash" "$@"

# The runs write into the working directory: a folder of their own with the
# small dataset and the program's data beside it.
mkdir "$work/run" "$work/logs"
cd "$work/run" || fail "no work folder"
logs=$work/logs
cp "$data"/wrestling_small/wrestling_small.{seed,pp2d,coordsys} .
ln -s "$data/jointAngleModel_v2" jointAngleModel_v2
ln -s "$data/parts" parts
seed=wrestling_small.seed

# Default names: four runs started together, then three one after another.
# An empty output argument leaves the default name and lets the sample
# count follow.
for i in 1 2 3 4; do
  env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "" 3 1 > "$logs/log_par$i" 2>&1 &
done
wait
for i in 1 2 3; do
  env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "" 3 1 > "$logs/log_seq$i" 2>&1 ||
    fail "run $i in a row ended with status $?"
done
names=()
for log in "$logs"/log_par{1,2,3,4} "$logs"/log_seq{1,2,3}; do
  name=$(sed -n 's/^3 pose-pairs written to //p' "$log")
  [ -n "$name" ] || { tail -5 "$log"; fail "$log does not name the file it wrote"; }
  [ -f "$name" ] || fail "$log names $name, which is not there"
  [ "$(head -n1 "$name")" = "3" ] || fail "$name does not hold the chain of 3"
  # A run given a numbered name says which name was taken.
  case "$name" in
    *-[0-9].pp3d) grep -q "^${name%-[0-9].pp3d}.pp3d is taken; the chain gets the name $name$" "$log" ||
      fail "$log does not say that the default name was taken" ;;
    *) ! grep -q "is taken" "$log" || fail "$log says a name was taken but wrote the default name" ;;
  esac
  names+=("$name")
done
# The first run of each second keeps the default name itself.
printf '%s\n' "${names[@]}" | grep -qv -- '-[0-9].pp3d$' || fail "no run kept the default name: ${names[*]}"
[ "$(printf '%s\n' "${names[@]}" | sort -u | wc -l)" -eq 7 ] || fail "runs wrote to the same name: ${names[*]}"
[ "$(ls wrestling_small--*.pp3d | wc -l)" -eq 7 ] || fail "not every chain is on disk: $(ls)"
! ls | grep -q '\.part-' || fail "a temporary file was left behind"

# Outputs that are inputs of the run, by any spelling or link: refused,
# status 1, every file unchanged, nothing new in the folder.
ln wrestling_small.pp2d hardlink.pp2d
ln -s wrestling_small.coordsys symlink.coordsys
before=$(md5sum wrestling_small.* hardlink.pp2d | md5sum)
listing=$(ls)
for output in wrestling_small.pp2d ./wrestling_small.pp2d "$work/run/wrestling_small.pp2d" \
  hardlink.pp2d symlink.coordsys wrestling_small.coordsys wrestling_small.seed; do
  env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "$output" 3 1 > "$logs/log_in" 2>&1
  status=$?
  [ $status -eq 1 ] || { tail -5 "$logs/log_in"; fail "output $output ended with status $status"; }
  grep -q "^cannot write the samples to $output: it is .*, which the run reads; the run is refused.$" "$logs/log_in" ||
    { tail -5 "$logs/log_in"; fail "output $output: no reason"; }
  ! grep -q "start count time" "$logs/log_in" || fail "output $output: sampling started"
  [ "$(md5sum wrestling_small.* hardlink.pp2d | md5sum)" = "$before" ] || fail "output $output changed an input"
  [ "$(ls)" = "$listing" ] || fail "output $output left a file: $(ls)"
done

# A number where the output name belongs.
for output in 200 3.5 -1; do
  env -u DISPLAY timeout 120 "$exe" -run+quit "$seed" "$output" 8 > "$logs/log_num" 2>&1
  status=$?
  [ $status -eq 1 ] || { tail -5 "$logs/log_num"; fail "output name $output ended with status $status"; }
  grep -q "the output name seems to be missing" "$logs/log_num" || { tail -5 "$logs/log_num"; fail "output name $output: no reason"; }
  [ ! -e "$output" ] || fail "a file named $output was written"
  [ "$(md5sum wrestling_small.* hardlink.pp2d | md5sum)" = "$before" ] || fail "output name $output changed an input"
  [ "$(ls)" = "$listing" ] || fail "output name $output left a file: $(ls)"
done
echo "PASS"
