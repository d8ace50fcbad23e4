#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time. New inputs go to a scratch folder, so the seed
# corpus in the repository only changes by hand; a crash leaves its input in the build folder.
# The mutation seed is pinned (ORVANE_FUZZ_SEED to change it), so a run can be repeated.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$fuzzer" "$scratch" "$seeds" -seed="${ORVANE_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$(dirname "$fuzzer")/crash-$(basename "$fuzzer")-"
