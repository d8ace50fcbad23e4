#!/usr/bin/env bash
# Runs one libFuzzer target the same way on every machine: every input of its seed corpus (the
# inputs that ever found a fault, run whole whatever their size), then a fixed number of mutations
# from a fixed seed, in one process with no time budget, so the outcome and the final statistics
# repeat from run to run. New inputs go to a scratch folder, so the seed corpus in the repository
# only changes by hand; a crash leaves its input in the build folder.
#   run_fuzzer.sh FUZZER SEED_CORPUS RUNS SEED [DICTIONARY]
# Exploring for new faults by time budget is a separate command (README, "Building and testing by
# hand").
set -euo pipefail
fuzzer=$1 seeds=$2 runs=$3 seed=$4 dictionary=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Without address randomisation: libFuzzer also mutates with values the code compared, and some of
# those are addresses, which would otherwise differ from run to run.
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed=(setarch "$(uname -m)" -R)
else
    echo "run_fuzzer.sh: cannot turn off address randomisation here; the mutations may differ between runs" >&2
fi
# A hang shows as a timeout however loaded the machine: no input takes a tenth of this.
limits=(-timeout=60 -rss_limit_mb=2048 -artifact_prefix="$(dirname "$fuzzer")/crash-$(basename "$fuzzer")-")

echo "== replaying the seed corpus"
"${fixed[@]}" "$fuzzer" "${limits[@]}" "$seeds"/*

# Mutations stay within 4 KB (a saved state or a feed is far smaller; the large seeds above have
# been run whole). The values the code compares are not fed back into the mutations
# (-use_cmp=0): some differ from process to process even without address randomisation, and they
# would steer each run differently; the dictionary of the tokens the readers look for stands in.
words=()
[ -n "$dictionary" ] && words=(-dict="$dictionary")
echo "== $runs mutations from seed $seed"
"${fixed[@]}" "$fuzzer" "$scratch" "$seeds" -seed="$seed" -runs="$runs" -max_len=4096 -reload=0 -use_cmp=0 \
    "${words[@]}" -print_final_stats=1 "${limits[@]}"
