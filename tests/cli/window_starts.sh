#!/usr/bin/env bash
# The program with no arguments starts its window and keeps running until
# closed; with a damaged pose-pair list it reports the list and still runs.
set -u
exe=$1
data=$2
fail() { echo "FAIL: $*"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$data" || fail "no data folder $data"

still_running_after() {  # <seconds> <log> <args...>
  local wait=$1 log=$2
  shift 2
  "$exe" "$@" > "$log" 2>&1 &
  local pid=$!
  sleep "$wait"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
    return 0
  fi
  wait "$pid"
  echo "ended early with status $?"
  cat "$log"
  return 1
}

still_running_after 3 "$work/plain.log" || fail "the window did not stay up"

printf '2000000000\n0 0 0\n' > "$work/damaged.pp3d"
still_running_after 3 "$work/open.log" -open "$work/damaged.pp3d" || fail "-open of a damaged list ended the program"
grep -q "Fail to load $work/damaged.pp3d" "$work/open.log" || fail "damaged list not reported"
echo "PASS"
