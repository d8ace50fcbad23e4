#!/usr/bin/env bash
# Runs one libFuzzer target the same way on every machine: every input of its seed corpus (the
# inputs that ever found a fault, run whole whatever their size), then a fixed number of mutations
# from a fixed seed, in one process with no time budget, so the outcome and the final statistics
# repeat from run to run. New inputs go to a scratch folder, so the seed corpus in the repository
# only changes by hand; a crash leaves its input in the build folder.
#   run_fuzzer.sh FUZZER SEED_CORPUS RUNS SEED
# Exploring for new faults by time budget is a separate command (README, "Building and testing by
# hand").
set -euo pipefail
fuzzer=$1 seeds=$2 runs=$3 seed=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A hang shows as a timeout however loaded the machine: no input takes a tenth of this.
limits=(-timeout=60 -rss_limit_mb=2048 -artifact_prefix="$(dirname "$fuzzer")/crash-$(basename "$fuzzer")-")

echo "== replaying the seed corpus"
"$fuzzer" "${limits[@]}" "$seeds"/*

echo "== $runs mutations from seed $seed"
"$fuzzer" "$scratch" "$seeds" -seed="$seed" -runs="$runs" -reload=0 -print_final_stats=1 "${limits[@]}"
