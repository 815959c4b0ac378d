#!/usr/bin/env bash
# Every system call of Tarvek and tarvek-export sits behind the seams of src/platform: no other
# file under src/ or export/src includes a POSIX system header. In pelsund (geocoder/src) only
# the files listed below do, each for the reason given; a new one is either put behind a seam or
# added here with its reason. The C++ library's own headers (<csignal>, <cstdio>, ...) are no
# system interface of their own and stay allowed. Prints each offending line; exits 1 when there
# is one.
set -euo pipefail
cd "$(dirname "$0")/.."

posix='(aio|cpio|dirent|dlfcn|fcntl|fmtmsg|fnmatch|ftw|glob|grp|iconv|langinfo|libgen|monetary'
posix+='|mqueue|ndbm|netdb|nl_types|poll|pthread|pty|pwd|regex|sched|search|semaphore|signal|spawn'
posix+='|strings|stropts|syslog|tar|termios|trace|ulimit|unistd|utime|utmp|utmpx|wordexp)\.h'
posix+='|(sys|arpa|net|netinet|linux|asm|bits)/[^>]*'

# pelsund's files that make system calls themselves, by path under geocoder/src (a folder ends
# in "/").
pelsund_allowed=(
  # The seams: disk/ (replacing a file, private files, locks, links, process ids), the index
  # build's file calls.
  disk/
  # The lookup service's and its client's: sockets, their peers, locks, the service's start.
  seam/
  builder/file_seam.cpp
  builder/spill_file.cpp
  # Libraries loaded at run time, only by the calls that need them.
  address/char_folding.cpp
  online/curl_library.cpp
  online/country_codes.cpp
  sources/geonames_towns.cpp
  # The answer file written with open/write/close, cheaper than a stream.
  protocol/answer_file.cpp
  # Which file a kept SQLite connection read (device, inode, size, time), and its pages read
  # ahead.
  sqlite/sqlite.cpp
  sqlite/read_ahead.cpp
  # The builder's start and its process: exec, memory, terminal, a register opened only once it
  # is a regular file, the usable cores.
  commands/index_launcher.cpp
  builder_command/builder_command.cpp
  builder/register_reader.cpp
  builder/town_assignment.cpp
  # An XML extract handed to libosmium through a pipe that a thread of its own feeds.
  builder/extract_reading.cpp
  # The caches' files, the progress bar's terminal, and the answer store's spinning mutex.
  cache/derived_database.cpp
  commands/prefetch_command.cpp
  online/answer_store.h
)

includes() {
  grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($posix)>" "$@" \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' || true
}

status=0
offending=$(includes src export/src | grep -v '^src/platform/' || true)
if [ -n "$offending" ]; then
  echo "POSIX system headers outside src/platform (put the call behind a seam there):" >&2
  echo "$offending" >&2
  status=1
fi

allowed_pattern=$(printf '^geocoder/src/%s|' "${pelsund_allowed[@]/%.*/&:}")
offending=$(includes geocoder/src | grep -vE "${allowed_pattern%|}" || true)
if [ -n "$offending" ]; then
  echo "POSIX system headers in pelsund outside its seams and the list in $0:" >&2
  echo "$offending" >&2
  status=1
fi
exit $status
