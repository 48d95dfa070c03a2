#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Safe to run again; uses sudo when not root.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache lld python3
  nlohmann-json3-dev zlib1g-dev libcurl4-openssl-dev libcpp-httplib-dev
  libbullet-dev librecast-dev libsqlite3-dev libspdlog-dev libfmt-dev
  libcli11-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
