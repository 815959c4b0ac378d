#!/usr/bin/env bash
# An adapter that lets Tarvek use another geocoder. Install it on PATH under the name
# "pelsund" (before the bundled one), e.g.:  install -m 755 adapter-example.sh ~/bin/pelsund
#
# It expects a command (GEOCODER, "mygeocoder" here) that takes a UTF-8 address as its one
# argument and prints "LATITUDE LONGITUDE" in decimal degrees, or exits non-zero when it knows
# no such address. Change the call in locate() to fit yours.
set -u
export LC_ALL=C  # a point as decimal mark in printf, whatever the user's locale
GEOCODER="${GEOCODER:-mygeocoder}"
ACCURACY=8  # what the answers of that geocoder are worth on pelsund's scale (above 5: accepted)

answer() { printf '%s\r\n' "$1" >PELSUND.SNG || exit 1; }

# Called as: pelsund ADDRESS /q -- the address may arrive split into several words.
args=("$@")
if [ ${#args[@]} -gt 0 ] && [[ "${args[-1]}" == /[qQ] ]]; then unset 'args[-1]'; fi
address="${args[*]:-}"

# Tarvek's dossiers are CP437; pass UTF-8 on unchanged.
if ! printf '%s' "$address" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  address="$(printf '%s' "$address" | iconv -f CP437 -t UTF-8)"
fi

locate() { "$GEOCODER" "$1"; }

if [ -z "${address// /}" ]; then
  answer "601,0,0,0"
elif ! command -v "$GEOCODER" >/dev/null; then
  echo "pelsund adapter: $GEOCODER not found" >&2
  answer "500,0,0,0"
elif read -r lat lon < <(locate "$address") && [ -n "${lon:-}" ]; then
  answer "$(printf '200,%d,%.6f,%.6f' "$ACCURACY" "$lat" "$lon")"
else
  answer "602,0,0,0"
fi
exit 0
