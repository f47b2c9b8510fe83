#!/bin/sh
# Runs each fuzz target in turn for the given time, seeded with its committed corpus.
#   fuzz/run.sh BUILD_DIR SECONDS SAVE [TARGET...]
# New corpus entries go to a temporary folder that is removed afterwards, or into the committed
# corpus when SAVE is 1. Crash, leak and timeout inputs are kept under BUILD_DIR/artifacts/.
set -e
build=$1
seconds=$2
save=$3
shift 3
targets=${*:-"fuzz_dtb fuzz_pth fuzz_frame fuzz_gpx fuzz_nmea fuzz_racechrono fuzz_vbox fuzz_fit fuzz_trackaddict fuzz_gpmf"}
here=$(cd "$(dirname "$0")" && pwd)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mkdir -p "$build/artifacts"
status=0
for target in $targets; do
    case $target in
        fuzz_dtb) max_len=100000 ;;  # a whole recorded lap fits
        fuzz_pth) max_len=65536; dict="-dict=$here/pth.dict" ;;
        fuzz_frame) max_len=32768; dict="-dict=$here/pth.dict" ;;
        fuzz_gpx) max_len=65536; dict="-dict=$here/gpx.dict" ;;  # a few laps at 1 Hz fit
        fuzz_nmea | fuzz_racechrono | fuzz_vbox | fuzz_trackaddict) max_len=65536 ;;
        fuzz_fit) max_len=16384 ;;  # a few laps of records at 1 Hz fit
        fuzz_gpmf) max_len=8192 ;;  # a second of GPS at 18 Hz is under 1 kB
        *) echo "unknown fuzz target $target" >&2; exit 2 ;;
    esac
    seeds="$here/corpus/$target"
    if [ "$save" = 1 ]; then
        out="$seeds"
        seeds=""
    else
        out=$(mktemp -d)
    fi
    echo "== $target for $seconds s"
    if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$max_len" ${dict:-} -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$out" $seeds; then
        echo "== $target found a fault: see $build/artifacts/" >&2
        status=1
    fi
    [ "$save" = 1 ] || rm -rf "$out"
    dict=""
done
exit $status
