#!/usr/bin/env bash
# Side by side with ffmpeg, in CPU time (user + system), on one 60 s stereo 48 kHz float file:
#
#   chain  orvane-render's chain (one pass, Orv AI off, no meters: -q and no report) against
#          ffmpeg's nearest chain: 4x resampling, tanh, four equalisers, an RMS compressor and a
#          3 ms limiter, on one filter thread.
#   job    orvane-render's default mastering job ("Streaming" with Orv AI: listening, rendering,
#          landing on -14 LUFS, meters and a report) against ffmpeg's loudness-exact job: the same
#          chain with two-pass loudnorm to -14 LUFS / -1 dBTP and an ebur128 report.
#
# Both sides read and write files, as a user runs them. Each runs RUNS times (default 5),
# interleaved, and the medians are compared. Prints the two ratios (ffmpeg's CPU time over ours):
# the goals are 3x for the chain and 4x for the job. Run it on a quiet machine: it prints the load.
#
# Usage: bench/compare-ffmpeg.sh [BUILD_DIR]   (default build/dev; builds nothing itself)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build/dev}
tool=$build/tools/orvane-render/orvane-render
runs=${RUNS:-5}

for need in ffmpeg /usr/bin/time python3; do
    command -v "$need" >/dev/null || { echo "compare-ffmpeg: $need is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
[ -x "$tool" ] || { echo "compare-ffmpeg: no $tool (cmake --build --preset dev --target orvane-render)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The material, the same samples on every machine: a kick with a falling pitch every half second,
# a noise snare and hats, a wobbling bass, a chord that swells, a noise floor, and a louder chorus
# from 24 s to 44 s. About -21 LUFS with true peaks near -2 dBTP, as an unmastered mix arrives.
voice() { # $1 $2 $3: random-state slots of the snare, the hats and the floor; $4: hat offset; $5: chord
    echo "(0.5+0.3*between(t\,24\,44))*(0.5*exp(-mod(t\,0.5)*14)*sin(2*PI*(45+80*exp(-mod(t\,0.5)*30))*mod(t\,0.5))" \
        "+ 0.22*exp(-mod(t+0.5\,1)*25)*(2*random($1)-1) + 0.05*exp(-mod(t+$4\,0.125)*90)*(2*random($2)-1)" \
        "+ 0.16*sin(2*PI*55*t+2*sin(2*PI*0.25*t)) + 0.045*($5)*(0.7+0.3*sin(2*PI*t/16)) + 0.01*(2*random($3)-1))"
}
left=$(voice 0 1 2 0 "sin(2*PI*220*t)+sin(2*PI*277.18*t)+sin(2*PI*329.63*t)")
right=$(voice 3 4 5 0.0625 "sin(2*PI*220*t+0.4)+sin(2*PI*277.18*t+1.1)+sin(2*PI*392*t)")
ffmpeg -v error -nostdin -f lavfi -i "aevalsrc=exprs='${left// /}|${right// /}':s=48000:d=60" -c:a pcm_f32le \
    "$work/mix.wav"

chain="aresample=192000,asoftclip=type=tanh,aresample=48000,equalizer=f=60:t=q:w=0.8:g=1.5"
chain+=",equalizer=f=250:t=q:w=1:g=-1,equalizer=f=2500:t=q:w=1.2:g=1,equalizer=f=9000:t=q:w=0.7:g=1.5"
chain+=",acompressor=threshold=0.1:ratio=3:attack=10:release=100:knee=2.8:detection=rms"
chain+=",alimiter=limit=0.891:attack=3:release=50:level=false"

# CPU seconds (user + system) of one of the functions above and its children; output to $work/log.
cpu() {
    /usr/bin/time -f "%U %S" -o "$work/time" bash -c "$1" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
    awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}

ffmpeg_chain() {
    ffmpeg -v error -nostdin -y -filter_threads 1 -i "$work/mix.wav" -af "$chain" -c:a pcm_f32le "$work/ff-chain.wav"
}

ffmpeg_job() {
    # Pass 1 measures; pass 2 normalises linearly with the measurements and reports with ebur128.
    ffmpeg -hide_banner -nostdin -nostats -filter_threads 1 -i "$work/mix.wav" \
        -af "$chain,loudnorm=I=-14:TP=-1:LRA=11:print_format=json" -f null - 2>"$work/loudnorm.txt"
    local measured
    measured=$(python3 - "$work/loudnorm.txt" <<'EOF'
import json, sys
text = open(sys.argv[1]).read()
m = json.loads(text[text.rindex("{"):text.rindex("}") + 1])
print("measured_I=%s:measured_TP=%s:measured_LRA=%s:measured_thresh=%s:offset=%s"
      % (m["input_i"], m["input_tp"], m["input_lra"], m["input_thresh"], m["target_offset"]))
EOF
)
    ffmpeg -hide_banner -nostdin -nostats -y -filter_threads 1 -i "$work/mix.wav" \
        -af "$chain,loudnorm=I=-14:TP=-1:LRA=11:$measured:linear=true,aresample=48000,ebur128=peak=true" \
        -c:a pcm_f32le "$work/ff-job.wav"
}

ours_chain() {
    "$tool" "$work/mix.wav" -o "$work/ours-chain.wav" --single-pass -f -q
}

ours_job() {
    "$tool" "$work/mix.wav" -o "$work/ours-job.wav" --mode streaming --set orv=on -f -q --report "$work/ours.json"
}

export work chain tool
export -f ffmpeg_chain ffmpeg_job ours_chain ours_job

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $runs runs of each side"
declare -A times
for ((run = 1; run <= runs; ++run)); do
    for side in ffmpeg_chain ours_chain ffmpeg_job ours_job; do
        times[$side]+="$(cpu "$side") "
    done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

for side in ffmpeg_chain ours_chain ffmpeg_job ours_job; do
    declare "m_$side=$(tr ' ' '\n' <<<"${times[$side]}" | grep . | median)"
    printf "%-13s median %6.3f s CPU   (runs: %s)\n" "$side" "$(eval echo "\$m_$side")" "${times[$side]% }"
done

python3 - "$work/ours.json" <<EOF
import json, sys
f = json.load(open(sys.argv[1]))["files"][0]
print("our job: %d passes (%d landing), %.2f LUFS for a target of %.1f, true peak %.2f dBTP, trim %+.2f dB"
      % (f["passes"], f["landingPasses"], f["output"]["integratedLufs"], f["targetLufs"],
         f["output"]["truePeakDbtp"], f["trimDb"]))
print("chain: ffmpeg / orvane-render = %.2fx (goal 3x)" % ($m_ffmpeg_chain / $m_ours_chain))
print("job:   ffmpeg / orvane-render = %.2fx (goal 4x)" % ($m_ffmpeg_job / $m_ours_job))
EOF
