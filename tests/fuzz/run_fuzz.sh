#!/bin/sh
# run_fuzz.sh FUZZER SECONDS WORKDIR [SEED]: fuzzes the whole run for SECONDS from the
# seeds beside this script, keeping the inputs it finds in WORKDIR/corpus and any finding
# as WORKDIR/finding-*. Prints libFuzzer's figures; exit code 1 on a finding. With SEED
# the mutations are libFuzzer's fixed sequence for it (the test command's slice, so that a
# finding there comes again); without, a new one each run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") seconds=$2
seed=${4:+-seed=$4}
mkdir -p "$3"
work=$(cd "$3" && pwd)
mkdir -p "$work/corpus"
cd "$work"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 $seed \
    -dict="$here/fuzz.dict" -artifact_prefix="$work/finding-" \
    "$work/corpus" "$here/seeds" >"$work/fuzz.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|FINDING|SUMMARY|==[0-9]+==ERROR)' "$work/fuzz.log" || true
if [ "$status" -ne 0 ]; then
    echo "fuzz: a finding (libFuzzer's exit code $status); the log is $work/fuzz.log:"
    grep -A30 -E 'FINDING|ERROR|runtime error' "$work/fuzz.log" | head -60
    ls "$work"/finding-* 2>/dev/null || true
    exit 1
fi
echo "fuzz: no finding in $seconds s"
