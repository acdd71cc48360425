#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (root or sudo):
#   ./kalvora.sh demo   install packages, build, sample on the demo data
#   ./kalvora.sh test   install packages, build, run every test
#   ./kalvora.sh build  install packages and build only
#   ./kalvora.sh bench  also install the peer libraries, build, run the benchmarks
#   ./kalvora.sh sanitize  build with clang under AddressSanitizer and
#                       UndefinedBehaviorSanitizer (fuzz targets with libFuzzer)
#                       and run every test there, then the library's
#                       concurrency tests under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD=${BUILD_DIR:-$ROOT/build}
JOBS=${JOBS:-$(nproc)}

# The one list of what the build and the tests need.
PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev libode-dev libeigen3-dev libgmp-dev libjpeg-dev
  libgl-dev libglu1-mesa-dev libx11-dev
  xvfb xauth
  locales chromium python3
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$BUILD" -j "$JOBS"
}

# Windows of the viewer tests need an X server; use a virtual one if
# there is no display.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

case "${1:-demo}" in
  build)
    install_packages; build ;;
  test)
    install_packages; build
    cd "$BUILD"
    with_display ctest --output-on-failure -j "$JOBS" --timeout 600 ;;
  demo)
    install_packages; build
    cd "$BUILD/bin"
    ./kalvora -run+quit wrestling/wrestling.seed demo_samples.pp3d "${SAMPLES:-200}" "${THREADS:-$JOBS}" ;;
  bench)
    PACKAGES+=(libcgal-dev)
    install_packages; build
    for b in "$BUILD"/bench/bench_*; do [ -x "$b" ] && "$b"; done ;;
  sanitize)
    PACKAGES+=(clang libclang-rt-14-dev libomp-dev)
    install_packages
    SAN=${SAN_BUILD_DIR:-$ROOT/build-sanitize}
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$SAN" -DCMAKE_BUILD_TYPE=Release \
      -DKALVORA_SANITIZE=ON -DKALVORA_FUZZ_ENGINE=ON -DKALVORA_BUILD_BENCH=OFF
    cmake --build "$SAN" -j "$JOBS"
    # Failed allocations must reach the program's own checks; the system's
    # X, font and GL libraries keep allocations until exit.
    export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
    export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    (cd "$SAN" && with_display ctest --output-on-failure -j "$JOBS" --timeout 900)
    TSAN=${TSAN_BUILD_DIR:-$ROOT/build-tsan}
    cmake -S "$ROOT" -B "$TSAN" -DCMAKE_BUILD_TYPE=Release -DKALVORA_BUILD_BENCH=OFF \
      -DKALVORA_BUILD_FUZZ=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
    cmake --build "$TSAN" -j "$JOBS" --target test_trivane2d
    TSAN_OPTIONS=halt_on_error=1 "$TSAN/tests/test_trivane2d" \
      --gtest_filter='*Thread*:*Concurrent*' ;;
  *)
    echo "usage: $0 [demo|test|build|bench|sanitize]" >&2; exit 2 ;;
esac
