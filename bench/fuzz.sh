#!/bin/sh
# fuzz.sh SECONDS [BUILD]: fuzzes the whole run of the installer for SECONDS with the
# libFuzzer target of BUILD (default: build/, configured with -DQORVAL_TESTS=ON and
# built with clang installed). The inputs found stay in BUILD/tests/fuzz/bench/corpus
# for the next time; a finding is saved beside them. The test command fuzzes for 20 s.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 SECONDS [BUILD]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
fuzzer=$build/tests/fuzz/clang/qorval_fuzz
[ -x "$fuzzer" ] || { echo "$0: no $fuzzer (build with -DQORVAL_TESTS=ON and clang installed)" >&2; exit 2; }
exec "$root/tests/fuzz/run_fuzz.sh" "$fuzzer" "$1" "$build/tests/fuzz/bench"
