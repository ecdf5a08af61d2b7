#!/usr/bin/env bash
# A gain of one half through plug-ins in the effect host (LADSPA amp_stereo,
# the LV2 swh amplifier) on a 10-minute 44.1 kHz 16-bit stereo file, against
# Tamsora's own volume effect and against sox running the same LADSPA
# plug-in, where this sox has LADSPA. Tamsora's times include loading into a
# temporary take, the undo data and saving, as the program does.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup
for package in ladspa-sdk swh-lv2; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || bench_install "$package"
done

in=$(bench_wave 10)
ours=$BENCH_WORK/tamsora.wav
theirs=$BENCH_WORK/peer.wav

# The scan of the plug-ins is made once and cached, as at a program start.
"$CLI" plugins >/dev/null

builtin=$(bench_time "$theirs" "$CLI" apply "$in" "$theirs" volume --percent 50)
ladspa=$(bench_time "$ours" "$CLI" apply "$in" "$ours" plugin --id amp_stereo --set Gain=0.5)
bench_check_length "LADSPA amp_stereo" "$ours" "$theirs" 0
bench_row "LADSPA amp_stereo 0.5 / tamsora volume 50 %" "$ladspa" "$builtin"
lv2=$(bench_time "$ours" "$CLI" apply "$in" "$ours" plugin --id http://plugin.org.uk/swh-plugins/amp --set gain=-6.0206)
bench_row "LV2 swh amp -6 dB / tamsora volume 50 %" "$lv2" "$builtin"

# sox exits non-zero after printing an effect's usage.
if (sox --help-effect ladspa 2>&1 || true) | grep -q '^ladspa MODULE'; then
  peer=$(bench_time "$theirs" sox "$in" "$theirs" ladspa /usr/lib/ladspa/amp.so amp_stereo 0.5)
  bench_check_length "sox ladspa amp_stereo" "$ours" "$theirs" 0
  bench_row "LADSPA amp_stereo 0.5 / sox ladspa" "$ladspa" "$peer"
else
  echo "bench: this sox has no LADSPA effect; no sox row" >&2
fi
rm -f "$ours" "$theirs"

bench_done
