#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing; packages
# named as arguments are wanted as well.
set -euo pipefail

# pelsund builds with libosmium and SQLite (and reads the PBF blobs libosmium does not, in lz4,
# zstd or lzma, itself), its online sources with libcurl and nlohmann-json
# (their tests serve through cpp-httplib, found with pkg-config); tarvek-export with
# nlohmann-json, pugixml and Leaflet, and its tests read the outputs back with GDAL and show
# the map page in Chromium, whose screenshots they read with libpng. The manual pages are
# checked as man shows them. The benchmark's programs, built with the tests, use Google Benchmark;
# bench/query_decoding.sh counts a call's work with valgrind's callgrind.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libgeonames0
  libosmium2-dev libprotozero-dev libsqlite3-dev zlib1g-dev libbz2-dev libexpat1-dev
  liblz4-dev libzstd-dev liblzma-dev
  libcurl4-openssl-dev libcpp-httplib-dev ca-certificates
  nlohmann-json3-dev libpugixml-dev libjs-leaflet gdal-bin chromium libpng-dev man-db
  libbenchmark-dev valgrind "$@")
# pelsund folds letters with utf8proc and, for the few that need it, ICU; its table of country
# names is made at build time from ICU's locale data and iso-codes.
packages+=(libutf8proc-dev libicu-dev iso-codes)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ${missing[*]} ..."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
