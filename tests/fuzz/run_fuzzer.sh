#!/bin/sh
# Runs one fuzzer for a bounded time on a fresh copy of its committed corpus, so the
# run never changes the committed files.
#   run_fuzzer.sh FUZZER COMMITTED_CORPUS SCRATCH_FOLDER FINDINGS_FOLDER SECONDS
# An input that fails is written into FINDINGS_FOLDER, which later runs keep.
set -eu
fuzzer=$1 corpus=$2 scratch=$3 findings=$4 seconds=$5

rm -rf "$scratch"
mkdir -p "$scratch/corpus" "$findings"
cp -R "$corpus/." "$scratch/corpus/"

# The fuzzers' own folders (the hand-off sandbox, the file-name folder) go into a
# temporary folder, in memory where there is one: on a disk the file fuzzers run many
# times slower.
memory=/dev/shm
if [ -d "$memory" ] && [ -w "$memory" ]; then
    TMPDIR=$(mktemp -d "$memory/lumeno-fuzz.XXXXXX")
else
    TMPDIR="$scratch/tmp"
    mkdir -p "$TMPDIR"
fi
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

"$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$scratch/corpus"
