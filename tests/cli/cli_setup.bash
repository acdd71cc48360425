# Sourced by the scripts here with their own arguments (the executable and
# the data folder): both as absolute paths, a work folder removed on exit,
# and fail. Not a test of its own (not *.sh).
set -u
exe=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
