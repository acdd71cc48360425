#!/usr/bin/env bash
# The README's commands for running the program come in an order that
# works, and its recipes for many chains run as written after the set-up
# commands, with only the sample count (and the number of chains) made
# small: the one-machine recipe from the folder that holds build/, the Slurm
# job-array script without a scheduler, its array variable set by hand.
set -u
exe=$(realpath "$1")
data=$(realpath "$2")
readme=$(realpath "$(dirname "$0")/../../README.md")
setup=$(realpath "$(dirname "$0")/../../kalvora.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A checkout as the set-up commands leave it: build/bin holds the program
# and its data.
bin=$work/root/build/bin
mkdir -p "$bin"
for entry in "$data"/*; do ln -s "$entry" "$bin/"; done
[ -e "$bin/kalvora" ] || ln -s "$exe" "$bin/kalvora"

# Commands the set-up does not install fail here as on a fresh machine.
packages=$(sed -n '/^PACKAGES=(/,/^)/p' "$setup")
[ -n "$packages" ] || fail "no package list in kalvora.sh"
mkdir "$work/fresh"
for tool in parallel sbatch srun; do
  echo "$packages" | grep -qw "$tool" && continue
  printf '#!/bin/sh\necho "%s: not installed by kalvora.sh" >&2\nexit 127\n' "$tool" > "$work/fresh/$tool"
  chmod +x "$work/fresh/$tool"
done

# The first fenced block after the line that starts with <mark>.
block_after() {
  awk -v mark="$1" 'index($0, mark) == 1 { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$readme"
}
# Fewer and shorter chains, nothing else changed.
small() { sed -e 's/ 2000 1/ 3 1/' -e 's/seq 16/seq 3/' -e "s|/path/to/build/bin|$bin|"; }

# The commands for running the program open a chain only after the one
# that writes it.
running=$(block_after "## Running the program")
[ -n "$running" ] || fail "no commands for running the program in the README"
opened=$(echo "$running" | awk '$2 == "-run+quit" { made[$4] = 1 }
  $2 == "-open" && !($3 in made) { print $3; exit }')
[ -z "$opened" ] || fail "the README opens $opened before a command writes it"

machine=$(block_after "On one machine")
[ -n "$machine" ] || fail "no one-machine recipe in the README"
echo "$machine" | small > "$work/machine.sh"
grep -q " 3 1" "$work/machine.sh" || fail "the one-machine recipe no longer samples 2000 with one thread"
(cd "$work/root" && env -u DISPLAY PATH="$work/fresh:$PATH" timeout 300 bash -e "$work/machine.sh") \
  > "$work/machine.log" 2>&1 || { tail -5 "$work/machine.log"; fail "the one-machine recipe failed"; }
for i in 1 2 3; do
  [ "$(head -n1 "$bin/chain$i.pp3d" 2>/dev/null)" = "3" ] || fail "the one-machine recipe wrote no chain$i.pp3d"
done

slurm=$(block_after "On a cluster")
[ -n "$slurm" ] || fail "no Slurm script in the README"
echo "$slurm" | small > "$work/chains.sh"
grep -q "^cd $bin$" "$work/chains.sh" || fail "the Slurm script does not change to the build folder"
for task in 7 8; do
  (cd "$work" && env -u DISPLAY PATH="$work/fresh:$PATH" SLURM_ARRAY_TASK_ID=$task timeout 300 bash "$work/chains.sh") \
    > "$work/task$task.log" 2>&1 || { tail -5 "$work/task$task.log"; fail "Slurm task $task failed"; }
  [ "$(head -n1 "$bin/chains/chain_$task.pp3d" 2>/dev/null)" = "3" ] || fail "Slurm task $task wrote no chain"
done
echo "PASS"
