#!/usr/bin/env bash
# The folders of each program's source tree form layers, and includes run downward only: a file
# includes the headers of its own folder and of folders on lower layers, never of a folder on
# its own layer or above. The files at the top of a tree (main.cpp) stand above every layer.
# Prints each include that runs the wrong way; exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each tree's folders and their layers, from the bottom.
declare -A tarvek=(
  [platform]=0 [failure]=1 [text]=2
  [files]=3 [console]=3 [process]=3
  [dossier]=4 [lists]=4
  [geocode]=5
  [driver]=6
)
declare -A pelsund=(
  [disk]=0 [settings]=0 [sqlite]=0 [protocol]=0 [wire]=0
  [address]=1 [cache]=1 [seam]=1
  [index]=2 [client]=2
  [builder]=3 [matching]=3
  [sources]=4
  [online]=5
  [chain]=6
  [commands]=7
  [builder_command]=8 [service]=8
)
# tarvek-export shares Tarvek's record rules and what they stand on, nothing above.
declare -A export=(
  [platform]=0 [failure]=1 [text]=2 [files]=3 [dossier]=4
)

status=0

# check TREE TABLE: the includes of the files under TREE against the layers of TABLE.
check() {
  local tree=$1
  local -n layer=$2
  local hit file rest line from to
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    from=$(dirname "${file#"$tree"/}")
    from=${from%%/*}
    to=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$rest")
    if [ "$from" != . ] && [ -z "${layer[$from]+set}" ]; then
      echo "$file:$line: the folder $from has no layer in $2 (add it to $0)" >&2
      status=1
    elif [ -z "${layer[$to]+set}" ]; then
      echo "$file:$line: $to is no folder that $tree may include (see $2 in $0)" >&2
      status=1
    elif [ "$from" != . ] && [ "$from" != "$to" ] && [ "${layer[$to]}" -ge "${layer[$from]}" ]; then
      echo "$file:$line: $from includes $to, which is not below it" >&2
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$tree" --include='*.h' --include='*.cpp')
}

check src tarvek
check geocoder/src pelsund
check export/src export
exit $status
