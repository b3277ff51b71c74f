#!/bin/sh
# Runs every test: unit tests of the core, the platform contract tests and the
# scenarios on both programs (QORVAL.EXE inside headless DOSBox), and the checks
# of the written .FOT files (wrestool, and Wine's font loader).
set -eu
cd "$(dirname "$0")"
. scripts/packages.sh
ensure_packages g++ cmake make libgtest-dev python3 dosbox mtools dosfstools zip unzip \
    icoutils culmus mingw-w64 wine wine64 xvfb xdotool clang libclang-rt-14-dev \
    libfribidi-bin qemu-utils xfce4-terminal mlterm imagemagick strace valgrind

scripts/check_layers.sh
cmake -S . -B build -DQORVAL_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j2 "$@"
