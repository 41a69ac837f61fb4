#!/bin/sh
# run_one.sh FUZZER SECONDS WORKDIR [CORPUS]: a libFuzzer run of SECONDS; new inputs go to WORKDIR,
# inputs that fail go to WORKDIR-findings/, and the run ends with its statistics.
fuzzer=$1 seconds=$2 work=$3 corpus=$4
mkdir -p "$work" "$work-findings"
set -- -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work-findings/" "$work"
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
    set -- "$@" "$corpus"
fi
exec "$fuzzer" "$@"
