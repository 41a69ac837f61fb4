#!/bin/sh
# run_one.sh FUZZER SECONDS WORKDIR [CORPUS]: a libFuzzer run of SECONDS; new inputs go to WORKDIR,
# inputs that fail go to WORKDIR-findings/, and the run ends with its statistics.
fuzzer=$1 seconds=$2 work=$3 corpus=$4
mkdir -p "$work" "$work-findings"
# The longest input, for targets where libFuzzer's default (4096 bytes, or the longest seed) only
# repeats what shorter inputs reach. The text converters keep no state across more than one block
# step of 32 bytes and one character, so 1 KiB (32 block steps) takes every path through them.
max_len=0
case ${fuzzer##*/} in
    fuzz_gbk | fuzz_utf8) max_len=1024 ;;
esac
set -- -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work-findings/" "$work"
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
    set -- "$@" "$corpus"
fi
exec "$fuzzer" "$@"
