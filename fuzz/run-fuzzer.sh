#!/usr/bin/env bash
# Runs one fuzz target for a bounded time, starting from its seed corpus:
#   fuzz/run-fuzzer.sh FUZZER SEED_DIR SECONDS [CORPUS_DIR]
# New inputs go to CORPUS_DIR (default: a scratch directory, removed after),
# never to the seeds; a crashing input is kept in fuzz-artifacts/ beside the
# fuzzer. Exit status 0 when nothing was found.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3
corpus=${4:-}
if [[ -z $corpus ]]; then
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
fi
mkdir -p "$corpus"
artifacts=$(dirname "$fuzzer")/fuzz-artifacts
mkdir -p "$artifacts"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$(basename "$fuzzer")-" "$corpus" "$seeds"
