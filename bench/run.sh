#!/usr/bin/env bash
# Measures Tarvek against the cost of the system calls its formats force on it, and against the
# cost of starting the geocoder; then pelsund's online sources against a stand-in server; then
# runs the micro-benchmarks, then the geocoder's benchmark (bench/geocoder.sh).
#
#   bench/run.sh           the full benchmark: 10,000, 100,000 and 1,000,000 records
#   bench/run.sh --smoke   a run of a few seconds that only shows every step works
#
# BENCH_BUILD_DIR names the build directory (default build-bench), TMPDIR where the dossiers go
# (the 1,000,000-record run needs about 1 GB there).
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(10000 100000 1000000)
rounds=7
geocoder_records=2000
micro_args=()
online_calls=100
online_addresses=10000
online_args=()
smoke=no
if [ "${1:-}" = "--smoke" ]; then
  smoke=yes
  sizes=(2000)
  rounds=1
  geocoder_records=50
  micro_args=(--benchmark_min_time=0.01)
  online_calls=5
  online_addresses=200
  online_args=(--smoke)
elif [ $# -gt 0 ]; then
  echo "usage: bench/run.sh [--smoke]" >&2
  exit 2
fi

# /usr/bin/time measures the peak memory; Google Benchmark runs the micro-benchmarks.
scripts/ensure-deps.sh time libbenchmark-dev
# The geocoder's benchmark writes its extract with libosmium and reads it with osmium-tool.
scripts/ensure-deps.sh libosmium2-dev libprotozero-dev zlib1g-dev osmium-tool
geocoder_bench="$(pwd)/bench/geocoder.sh"
repo="$(pwd)"
build="$repo/${BENCH_BUILD_DIR:-build-bench}"
cmake -S . -B "$build" -DTARVEK_BENCH=ON -DTARVEK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
tarvek="$build/tarvek"
tools="$build/bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Calls made in their own process, as the figures here are: the lookup service is measured by
# geocoder.sh, in a runtime directory of its own.
unset XDG_RUNTIME_DIR

# Microseconds from the shell's own clock, so no process of the timing itself is counted.
now() { local t=$EPOCHREALTIME; echo "${t/./}"; }

# Puts the directory back as a run finds it: only the dossier, cut back to its size (every run
# appends an empty line to it), and nothing left to write back to the disk. Every command then
# creates its files afresh: ext4 would otherwise make a file that is cut to 0 and written again
# pay a flush to the disk at close.
reset_directory() {
  rm -f tarvek.out tarvek.bl tarvek.poi tarvek.non PELSUND.SNG floor.* dd.copy
  truncate -s "$dossier_size" tarvek.ein
  sync
}

# run_timed COMMAND...: the wall time of one run in microseconds, standard output to /dev/null,
# from a reset directory.
run_timed() {
  local start
  reset_directory
  start=$(now)
  "$@" >/dev/null
  echo $(($(now) - start))
}

# shorter A B: the shorter of two times; A may be empty.
shorter() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
size_of() { stat -c %s "$1"; }

# check_summary FILE RECORDS OLD NEW: the run's console output shows the expected counts.
check_summary() {
  if ! tr -d '\r' <"$1" | grep -qx " $3 old entries\." ||
     ! tr -d '\r' <"$1" | grep -qx " $4 new entries\." ||
     ! tr -d '\r' <"$1" | grep -qx " $2 total entries\."; then
    echo "bench: the run over $2 records did not end as expected:" >&2
    tail -5 "$1" >&2
    exit 1
  fi
}

echo "Reuse path: every record geocoded before (best of $rounds runs, standard output to /dev/null)"
printf '%10s %10s %10s %10s %8s %8s %9s\n' records tarvek-ms floor-ms dd-ms /floor /dd peak-RSS
rss_list=()
for n in "${sizes[@]}"; do
  "$tools/make_dossier" reuse "$n" dossier
  cp dossier tarvek.ein
  dossier_size=$(size_of tarvek.ein)
  # Runs of their own first: they warm the page cache, tell the floor how much a run writes,
  # and measure the peak memory. Most of that is the pages of the shared libraries a run
  # touches, and how many of those a fault maps at once varies with what the page cache holds
  # at that moment: the largest of three peaks is the run's own.
  rss=0
  for ((r = 0; r < 3; r++)); do
    reset_directory
    /usr/bin/time -f %M -o rss.txt "$tarvek" adresse name >console.txt
    check_summary console.txt "$n" "$n" 0
    if [ "$(cat rss.txt)" -gt "$rss" ]; then rss=$(cat rss.txt); fi
  done
  rss_list+=("$rss")
  floor=("$tools/io_floor" tarvek.ein "$n" "$(size_of tarvek.out)" "$(size_of tarvek.bl)"
         "$(size_of tarvek.poi)" "$(size_of tarvek.non)")
  # The three take turns within each round, so a busy spell of the machine slows all of them
  # alike; each keeps its shortest time.
  t_tarvek="" t_floor="" t_dd=""
  for ((r = 0; r < rounds; r++)); do
    t_tarvek=$(shorter "$t_tarvek" "$(run_timed "$tarvek" adresse name)")
    t_floor=$(shorter "$t_floor" "$(run_timed "${floor[@]}")")
    t_dd=$(shorter "$t_dd" "$(run_timed dd if=tarvek.ein of=dd.copy bs=512 status=none)")
  done
  printf '%10s %10s %10s %10s %8s %8s %6s KiB\n' "$n" "$(ms "$t_tarvek")" "$(ms "$t_floor")" \
    "$(ms "$t_dd")" "$(ratio "$t_tarvek" "$t_floor")" "$(ratio "$t_tarvek" "$t_dd")" "$rss"
  rm -f dossier tarvek.* floor.* dd.copy
done
last_ratio=$(ratio "$t_tarvek" "$t_floor")
rss_spread=$(printf '%s\n' "${rss_list[@]}" |
  awk 'NR == 1 { lo = hi = $1 } { if ($1 < lo) lo = $1; if ($1 > hi) hi = $1 }
       END { printf "%.1f", (hi - lo) * 100 / lo }')
rss_peak=$(printf '%s\n' "${rss_list[@]}" | sort -n | tail -1)

echo
echo "Geocoder path: $geocoder_records records that all need the geocoder (best of $rounds runs)"
mkdir geocoder
cp "$tools/fake-geocoder/pelsund" geocoder/pelsund
"$tools/make_dossier" new "$geocoder_records" dossier
cp dossier tarvek.ein
dossier_size=$(size_of tarvek.ein)
reset_directory
PATH="$work/geocoder:$PATH" "$tarvek" adresse name >console.txt
check_summary console.txt "$geocoder_records" 0 "$geocoder_records"
t_geo="" t_spawn=""
for ((r = 0; r < rounds; r++)); do
  t_geo=$(shorter "$t_geo" "$(PATH="$work/geocoder:$PATH" run_timed "$tarvek" adresse name)")
  t_spawn=$(shorter "$t_spawn" "$(run_timed "$tools/spawn_loop" "$work/geocoder/pelsund" \
    "$geocoder_records")")
done
geo_ratio=$(ratio "$t_geo" "$t_spawn")
printf '%10s %10s %14s %8s\n' records tarvek-ms spawn-loop-ms /loop
printf '%10s %10s %14s %8s\n' "$geocoder_records" "$(ms "$t_geo")" "$(ms "$t_spawn")" "$geo_ratio"

echo
if [ "$smoke" = yes ]; then
  echo "Targets: judged by the full run only"
else
  echo "Targets"
  verdict() { if awk -v v="$1" -v limit="$2" 'BEGIN { exit !(v <= limit) }'; then echo met; else echo MISSED; fi; }
  echo "  reuse path at ${sizes[-1]} records: $last_ratio x the I/O floor (at most 1.3): $(verdict "$last_ratio" 1.3)"
  echo "  peak RSS: at most $rss_peak KiB (below 8192): $(verdict "$rss_peak" 8191)"
  echo "  peak RSS spread over the sizes: $rss_spread % (within 10): $(verdict "$rss_spread" 10)"
  echo "  geocoder path: $geo_ratio x the bare start-and-wait loop (at most 1.2): $(verdict "$geo_ratio" 1.2)"
fi

echo
"$tools/pelsund_online" "$build/geocoder/pelsund" "$repo/geocoder/tests/fixtures/two_villages.osm" \
  "$work/online" "$online_calls" "$online_addresses" "${online_args[@]}"

echo
echo "Micro-benchmarks"
"$tools/micro_benchmarks" "${micro_args[@]}"

echo
if [ "$smoke" = yes ]; then "$geocoder_bench" "$build" --smoke; else "$geocoder_bench" "$build"; fi

echo
if [ "$smoke" = yes ]; then "$repo/bench/map_page.sh" "$build" --smoke; else "$repo/bench/map_page.sh" "$build"; fi
