#!/usr/bin/env bash
# Runs each fuzz target for a set time, starting from its seed corpus in
# fuzz/corpus/<name>/. What the run learns goes to BUILD/fuzz-corpus/<name>/,
# never into the repository; an input that crashes, trips a sanitizer, leaks,
# runs past a second or takes more than 2 GiB is kept in
# BUILD/fuzz-findings/<name>/ and fails the run.
#
#   fuzz/run.sh BUILD SECONDS [NAME...]    (no names: every target built)
#
# FUZZ_RUNS=N also stops each target after N executions.
set -euo pipefail

build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for exe in "$build"/fuzz/fuzz_*; do
        [ -f "$exe" ] && [ -x "$exe" ] && names+=("${exe##*/fuzz_}")
    done
fi
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

for name in "${names[@]}"; do
    work="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings/$name"
    mkdir -p "$work" "$findings"
    echo "== fuzz_$name: ${seconds} s"
    # One process, one job: the machine is shared.
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs="$FUZZ_RUNS"} -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$here/corpus/$name"
done
