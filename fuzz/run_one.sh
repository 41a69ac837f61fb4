#!/bin/sh
# run_one.sh FUZZER SECONDS WORKDIR [CORPUS]: a short libFuzzer run; new inputs go to WORKDIR.
fuzzer=$1 seconds=$2 work=$3 corpus=$4
mkdir -p "$work"
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
  exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" "$corpus"
fi
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work"
