#!/usr/bin/env bash
# A minimal illustration of the geocoder protocol: an adapter that lets Tarvek use another
# geocoder program. (For Nominatim, Photon and Pelias servers, configure pelsund instead: it
# caches answers, keeps to each server's rate limit and checks what comes back.) Install it
# on PATH under the name "pelsund", before the bundled one, e.g.:
#   install -D -m 755 adapter-example.sh ~/bin/pelsund
#
# It expects a command (GEOCODER, "mygeocoder" here) that takes a UTF-8 address as its one
# argument and prints "LATITUDE LONGITUDE ACCURACY": decimal degrees with a point, and the
# accuracy on pelsund's scale (1 country ... 8 address, 9 premise), or exits non-zero when it
# knows no such address. Anything else it prints is a failure (500), never a position.
set -u
export LC_ALL=C  # a point as decimal mark in printf, whatever the user's locale
GEOCODER="${GEOCODER:-mygeocoder}"

answer() { printf '%s\r\n' "$1" >PELSUND.SNG || exit 1; }
fail() {
  echo "pelsund adapter: $1" >&2
  answer "500,0,0,0"
  exit 0
}

# Called as: pelsund ADDRESS /q -- the address may arrive split into several words.
args=("$@")
if [ ${#args[@]} -gt 0 ] && [[ "${args[-1]}" == /[qQ] ]]; then unset 'args[-1]'; fi
address="${args[*]:-}"

# Tarvek's dossiers are CP437; pass UTF-8 on unchanged.
if ! printf '%s' "$address" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  address="$(printf '%s' "$address" | iconv -f CP437 -t UTF-8)"
fi

if [ -z "${address// /}" ]; then
  answer "601,0,0,0"
  exit 0
fi
command -v "$GEOCODER" >/dev/null || fail "$GEOCODER not found"
if ! output="$("$GEOCODER" "$address")"; then
  answer "602,0,0,0"
  exit 0
fi

# A coordinate is digits with an optional point and decimals: no "null", no decimal comma, no
# exponent. The accuracy is one digit from 1 to 9.
number='^-?[0-9]{1,3}(\.[0-9]+)?$'
read -r lat lon accuracy extra <<<"$output"
if ! [[ "${lat:-}" =~ $number && "${lon:-}" =~ $number && "${accuracy:-}" =~ ^[1-9]$ ]] ||
   [ -n "${extra:-}" ]; then
  fail "$GEOCODER printed \"$output\", not \"LATITUDE LONGITUDE ACCURACY\""
fi
awk -v lat="$lat" -v lon="$lon" 'BEGIN { exit !(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180) }' ||
  fail "$GEOCODER printed a position out of range: $lat $lon"
answer "$(printf '200,%d,%.6f,%.6f' "$accuracy" "$lat" "$lon")"
exit 0
