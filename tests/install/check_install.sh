#!/usr/bin/env bash
# The library as other projects get it: installed from the build tree into
# an empty staging prefix, then used by a small consumer found once with
# find_package(trivane2d 1.0) and once with pkg-config, both without GMP in
# sight (the shared library carries it). Also checks what the install holds:
# the soname, every public header (each compiles on its own, in C++11) and
# that the library exports nothing that no installed header declares.
#   check_install.sh <build dir> <work dir> <cmake> <c++ compiler>
set -u
build=$1
work=$2
cmake=$3
cxx=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
stage=$work/stage
"$cmake" --install "$build" --prefix "$stage" --component trivane2d > "$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "cmake --install failed"; }

# The library, its soname link and the link for the linker.
lib=$(ls "$stage"/lib*/libtrivane2d.so.*.*.* 2>/dev/null | head -n1)
[ -n "$lib" ] || fail "no versioned libtrivane2d.so installed"
libdir=$(dirname "$lib")
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = "libtrivane2d.so.1" ] || fail "soname is '$soname'"
[ -L "$libdir/libtrivane2d.so.1" ] && [ -L "$libdir/libtrivane2d.so" ] || fail "soname or dev link missing"
readelf -d "$lib" | grep -q 'R.*PATH' && fail "the installed library keeps a build-tree rpath"

# Headers: each stands alone; every exported name is declared in one.
inc=$stage/include
[ -f "$inc/trivane2d/trivane2d.h" ] || fail "no umbrella header"
for h in "$inc"/trivane2d/*.h; do
  echo "#include <trivane2d/$(basename "$h")>" | "$cxx" -std=c++11 -Wall -Wextra -Werror -fsyntax-only -I"$inc" -x c++ - \
    || fail "header $(basename "$h") does not compile on its own"
done
missing=""
for name in $(nm -DC --defined-only "$lib" | awk '$2 ~ /^[TWV]$/ { $1 = ""; $2 = ""; print }' \
              | sed -n 's/^ *\(typeinfo name for \|typeinfo for \|vtable for \)\{0,1\}ORVEL_TRIVANE2D::\([A-Za-z_][A-Za-z_0-9]*\).*/\2/p' \
              | sort -u); do
  # A class definition (not a forward declaration) or a function declaration.
  grep -Eq "^(class|struct)( CLASS_DECLSPEC)? $name( *:.*| *\{.*|)$|\b$name[^;(]{0,3}\(" "$inc"/trivane2d/*.h \
    || missing="$missing $name"
done
[ -z "$missing" ] || fail "exported without an installed header:$missing"
python3 "$here/check_exports.py" "$lib" "$inc/trivane2d" > "$work/exports.log" 2>&1 \
  || { cat "$work/exports.log"; fail "the library exports more than its headers declare"; }

# The package files do not ask for GMP: the shared library links it itself.
cat "$libdir"/cmake/trivane2d/*.cmake | grep -v '^ *#' | grep -qi gmp && fail "the CMake package refers to GMP"

# Consumer 1: CMake, find_package(trivane2d).
# The system's library folders are hidden from CMake's searches, as on a
# machine without GMP's development files.
"$cmake" -S "$here/consumer" -B "$work/cmake_consumer" -DCMAKE_PREFIX_PATH="$stage" \
  -DCMAKE_SYSTEM_IGNORE_PATH="/usr/lib/x86_64-linux-gnu;/usr/lib;/lib/x86_64-linux-gnu;/lib;/usr/lib64;/usr/local/lib" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release > "$work/consumer.log" 2>&1 \
  && "$cmake" --build "$work/cmake_consumer" >> "$work/consumer.log" 2>&1 \
  || { cat "$work/consumer.log"; fail "the find_package consumer did not build"; }
"$work/cmake_consumer/consumer" "$work" || fail "the find_package consumer failed"
ldd "$work/cmake_consumer/consumer" | grep -q "$stage" || fail "the find_package consumer does not use the staged library"

# Consumer 2: a plain compiler call with pkg-config, which sees only the
# staged package (no gmp.pc).
export PKG_CONFIG_LIBDIR=$libdir/pkgconfig
unset PKG_CONFIG_PATH
version=$(pkg-config --modversion trivane2d) || fail "pkg-config does not find trivane2d.pc"
# shellcheck disable=SC2046
"$cxx" -std=c++17 -Wall -Wextra -Werror -DTRIVANE2D_PACKAGE_VERSION="\"$version\"" "$here/consumer/main.cpp" \
  $(pkg-config --cflags --libs trivane2d) -Wl,-rpath,"$(pkg-config --variable=libdir trivane2d)" \
  -o "$work/pc_consumer" || fail "the pkg-config consumer did not build"
"$work/pc_consumer" "$work" || fail "the pkg-config consumer failed"
pkg-config --static --libs trivane2d | grep -q -- '-lgmp' || fail "trivane2d.pc does not name its GMP dependency"

rm -rf "$work"
echo "PASS"
