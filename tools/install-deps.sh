#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need, only those that are missing.
# With the argument "fuzz", also clang and its fuzzing runtime (for `make fuzz` only).
set -e
packages="cmake ninja-build g++ make pkg-config qt6-base-dev libgl-dev libegl-dev
 libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg fonts-ipafont-gothic
 qt6-image-formats-plugins
 libexpat1-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format ccache
 qt6-l10n-tools qt6-tools-dev qt6-translations-l10n"
[ "${1:-}" = fuzz ] && packages="$packages clang libclang-rt-14-dev"
missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends $missing
