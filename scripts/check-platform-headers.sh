#!/usr/bin/env bash
# Every system call of Tarvek and tarvek-export sits behind the seams of src/platform: no other
# file under src/ or export/src includes a POSIX system header. The C++ library's own headers (<csignal>, <cstdio>, ...) are
# no system interface of their own and stay allowed. Prints each offending line; exits 1 when
# there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

posix='(aio|cpio|dirent|dlfcn|fcntl|fmtmsg|fnmatch|ftw|glob|grp|iconv|langinfo|libgen|monetary'
posix+='|mqueue|ndbm|netdb|nl_types|poll|pthread|pty|pwd|regex|sched|search|semaphore|signal|spawn'
posix+='|strings|stropts|syslog|tar|termios|trace|ulimit|unistd|utime|utmp|utmpx|wordexp)\.h'
posix+='|(sys|arpa|net|netinet|linux|asm|bits)/[^>]*'

offending=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($posix)>" src export/src \
              --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' |
            grep -v '^src/platform/' || true)
if [ -n "$offending" ]; then
  echo "POSIX system headers outside src/platform (put the call behind a seam there):" >&2
  echo "$offending" >&2
  exit 1
fi
