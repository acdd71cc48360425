#!/usr/bin/env bash
# A dataset that cannot be used is refused with status 1 and one line that
# names the file, the line and what is wrong: a wrong annotation count is
# blamed on the annotation file, a NaN in any file is named as such, a seed
# cut short or with a blank in its data name says so. No file is changed.
source "$(dirname "$0")/cli_setup.bash" "$@"
cd "$data" || fail "no data folder $data"

src=wrestling_small/wrestling_small
set=$work/small/wrestling_small
small() {
  rm -rf "$work/small"
  mkdir "$work/small"
  cp "$src".{seed,pp2d,coordsys} "$work/small/"
}
# <file> <expected line after "fail to load "> : the run is refused with
# exactly that reason, and the dataset's files are as they were.
refused() {
  local file=$1 reason=$2
  local before
  before=$(md5sum "$set".* | md5sum)
  env -u DISPLAY timeout 120 "$exe" -run+quit "$set.seed" "$work/out.pp3d" 3 1 > "$work/log" 2>&1
  local status=$?
  [ $status -eq 1 ] || { tail -5 "$work/log"; fail "$file: status $status"; }
  grep -qxF "fail to load $file: $reason" "$work/log" ||
    { grep "fail to load" "$work/log"; fail "$file: expected 'fail to load $file: $reason'"; }
  [ "$(grep -c "fail to load" "$work/log")" -eq 1 ] || fail "$file: more than one refusal"
  [ "$(md5sum "$set".* | md5sum)" = "$before" ] || fail "$file: a dataset file changed"
  [ ! -e "$work/out.pp3d" ] || fail "$file: a chain was written"
}
# Replaces line <n> of <file> by <text>.
set_line() { sed -i "$2s/.*/$3/" "$1"; }

entries=$(head -n1 "$src.pp2d")
last=$((1 + entries * 34))

small; set_line "$set.pp2d" 1 -5
refused "$set.pp2d" "line 1: the annotation count -5 is negative"
small; set_line "$set.pp2d" 1 100
refused "$set.pp2d" "line $((2 + 100 * 34)): data (\"$(sed -n "$((2 + 100 * 34))p" "$src.pp2d" | cut -d' ' -f1)\") after the last of the 100 annotations that line 1 counts"
small; set_line "$set.pp2d" 1 $((entries + 1))
refused "$set.pp2d" "line $((last + 1)): the file ends after $entries of the $((entries + 1)) annotations that line 1 counts"
small; set_line "$set.pp2d" 40 "0.5 nan"
refused "$set.pp2d" "line 40, annotation 1, person A's point 4 (leftHand): \"nan\" is not a finite number"
small; set_line "$set.pp2d" 2 "inf 0.5"
refused "$set.pp2d" "line 2, annotation 0, person A's point 0 (root): \"inf\" is not a finite number"

small; set_line "$set.coordsys" 4 "nan 0 0"
refused "$set.coordsys" "line 4, camera frame 1 (row 0, number 0): \"nan\" is not a finite number"

small; set_line "$set.seed" 7 "0.1 nan 0.3"
refused "$set.seed" "line 7, person A's joint 4 (leftHand): \"nan\" is not a finite number"
small; head -n 20 "$src.seed" > "$set.seed"
refused "$set.seed" "line 21, person B's joint 1 (chest): the file ends"
small; set_line "$set.seed" 1 "wrestling small"
refused "$set.seed" "line 1, the three numbers after the data name \"wrestling\": \"small\" is not a finite number (a data name is one word, without blanks)"
echo "PASS"
