#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing; packages
# named as arguments are wanted as well.
set -euo pipefail

packages=(cmake g++ make libgtest-dev libgmock-dev libgeonames0 "$@")
# pelsund: letters folded with utf8proc and ICU, its indexes and caches in SQLite.
packages+=(libutf8proc-dev libicu-dev libsqlite3-dev)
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
