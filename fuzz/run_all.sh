#!/usr/bin/env bash
# run_all.sh BUILD SECONDS PARALLEL: runs every fuzz target of the build folder BUILD for SECONDS
# each, PARALLEL at a time. Each target's corpus grows in BUILD/fuzz/work_<target> (seeded from
# fuzz/corpus/<target>); failing inputs are kept in BUILD/fuzz/work_<target>-findings/ and the
# whole output in BUILD/fuzz/logs/<target>.log. Prints the executions of every target and fails
# when any target found something.
set -euo pipefail
build=$1 seconds=$2 parallel=$3
here=$(cd "$(dirname "$0")" && pwd)
logs=$build/fuzz/logs
mkdir -p "$logs"

targets=()
for fuzzer in "$build"/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] && targets+=("${fuzzer##*/fuzz_}")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets in $build/fuzz (they need clang)" >&2
    exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${parallel} at a time; logs in $logs"

for stem in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    (
        status=0
        sh "$here/run_one.sh" "$build/fuzz/fuzz_$stem" "$seconds" "$build/fuzz/work_$stem" "$here/corpus/$stem" \
            >"$logs/$stem.log" 2>&1 || status=$?
        echo "$status" >"$logs/$stem.status"
    ) &
done
wait

failed=0
printf '%-16s %14s %12s %8s  %s\n' target executions per-second corpus result
for stem in "${targets[@]}"; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$stem.log" | tail -1)
    time=$(sed -n 's/^stat::.*//; s/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$logs/$stem.log" | tail -1)
    corpus=$(find "$build/fuzz/work_$stem/" -type f | wc -l)
    status=$(cat "$logs/$stem.status")
    result=ok
    if [ "$status" != 0 ]; then
        result="FAILED (status $status): $(ls "$build/fuzz/work_$stem-findings" | tr '\n' ' ')"
        failed=1
    fi
    rate=-
    [ -n "$runs" ] && [ -n "$time" ] && [ "$time" -gt 0 ] && rate=$((runs / time))
    printf '%-16s %14s %12s %8s  %s\n' "$stem" "${runs:--}" "$rate" "$corpus" "$result"
done
exit $failed
