#!/usr/bin/env bash
# Installs every dependency of the project from Debian's packages. Idempotent; run as root.
# With --check it only says what is missing (and fails when anything is).
set -euo pipefail
check_only=0
[ "${1:-}" = "--check" ] && check_only=1

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config git
  juce-modules-source
  libpoco-dev
  libboost-dev libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  libboost-date-time-dev libboost-iostreams-dev
  nlohmann-json3-dev librapidxml-dev libutfcpp-dev
  libusb-1.0-0-dev
  libhunspell-dev hunspell-en-us
  libsqlite3-dev sqlite3
  libsndfile1-dev
  libfftw3-dev
  libssl-dev openssl zlib1g-dev libexpat1-dev libpcre3-dev libpcre2-dev
  libpng-dev libjpeg-dev libgif-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
  libgl-dev libgl1-mesa-dri mesa-utils libasound2-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox x11-utils linux-perf
  fonts-inter fonts-font-awesome
  zip unzip imagemagick
  # A real VST2 and VST3 host for the end-to-end host check (its scanners and ardour7-lua).
  ardour
  # Ardour's GUI check: JACK's server (its dummy driver) and the pointer and keys it sends.
  jackd2 xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ] && [ "$check_only" = 1 ]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  exit 1
elif [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
