#!/usr/bin/env bash
# Builds Tarvek and the bundled geocoder pelsund, indexes the bundled OpenStreetMap extract of
# Liechtenstein, runs Tarvek twice over a dossier of real addresses from it in scratch/demo
# (the second run reuses what the first accepted) and says where the files are.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

scripts/ensure-deps.sh
build="build"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvek pelsund tarvek-export

demo="scratch/demo"
rm -rf "$demo"
mkdir -p "$demo"
export PELSUND_INDEX="$root/$demo/addresses.db"
# The lookup service that Tarvek's calls start lives in a runtime directory of the demo's own
# and ends with it, rather than a quiet minute later.
export XDG_RUNTIME_DIR="$root/$demo/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
trap '"$build/geocoder/pelsund" service stop' EXIT
"$build/geocoder/pelsund" index --output "$PELSUND_INDEX" examples/liechtenstein.osm.pbf
cp examples/liechtenstein.ein "$demo/tarvek.ein"

run_tarvek() {
  local status=0
  (cd "$demo" && PATH="$root/$build/geocoder:$PATH" "$root/$build/tarvek" Adresse Name) ||
    status=$?
  echo
  [ "$status" -eq 0 ] || echo "tarvek ended with exit status $status"
  return "$status"
}

echo "First run:"
status=0
run_tarvek || status=$?
echo "The files of the run, in $root/$demo:"
for f in tarvek.ein tarvek.out tarvek.poi tarvek.bl tarvek.non PELSUND.SNG; do
  if [ -e "$demo/$f" ]; then
    printf '  %-12s %6d bytes\n' "$f" "$(wc -c <"$demo/$f")"
  else
    printf '  %-12s (not written)\n' "$f"
  fi
done
# Only a complete run's copy is the next input.
[ "$status" -eq 0 ] || exit "$status"
cp "$demo/tarvek.out" "$demo/tarvek.ein"
echo "Second run, over the first run's output:"
run_tarvek

# The map and the GeoJSON of the run, made by tarvek-export from the augmented dossier; the map
# draws its streets from the bundled extract.
"$build/export/tarvek-export" --format html --basemap examples/liechtenstein.osm.pbf \
  -o "$demo/map.html" "$demo/tarvek.out"
"$build/export/tarvek-export" --format geojson -o "$demo/positions.geojson" "$demo/tarvek.out"
echo "The positions of the run: a map page for any browser, and GeoJSON for QGIS:"
echo "  $root/$demo/map.html"
echo "  $root/$demo/positions.geojson"
