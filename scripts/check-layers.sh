#!/usr/bin/env bash
# The folders of src/ form layers, and includes run downward only: a file includes the headers
# of its own folder and of folders on lower layers, never of a folder on its own layer or above.
# Prints each include that runs the wrong way; exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each folder's layer, from the bottom.
declare -A layer=(
  [platform]=0 [failure]=1 [text]=2
  [files]=3 [console]=3 [process]=3
  [dossier]=4 [lists]=4
  [geocode]=5
  [driver]=6
)

status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  from=$(basename "$(dirname "$file")")
  to=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$rest")
  if [ -z "${layer[$from]+set}" ] || [ -z "${layer[$to]+set}" ]; then
    echo "$file:$line: a folder without a layer: $from or $to (add it to $0)" >&2
    status=1
  elif [ "$from" != "$to" ] && [ "${layer[$to]}" -ge "${layer[$from]}" ]; then
    echo "$file:$line: $from includes $to, which is not below it" >&2
    status=1
  fi
done < <(grep -rnE '^#include "[a-z_]+/' src --include='*.h' --include='*.cpp')
exit $status
