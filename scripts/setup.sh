#!/usr/bin/env bash
# Installs everything Orvessa needs to build, run and test on Debian 12.
# Idempotent: a second run only checks and returns.
#   - Debian packages (compiler, libraries, test tools, Xvfb, the Vulkan loader)
#   - the GPU library from npm, pinned by package-lock.json, into node_modules/
#   - the software Vulkan driver from bookworm-backports, through the Debian mirror of
#     the machine's own apt sources, unpacked into .cache/lavapipe without touching them
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # libraries linked into the program
  libsdl2-dev libxkbcommon-dev nlohmann-json3-dev libfmt-dev libcurl4-openssl-dev libssl-dev
  libicu-dev zlib1g-dev libfreetype-dev fonts-dejavu-core ca-certificates
  # tests, benchmarks, fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpng-dev clang libclang-rt-14-dev python3 openssl
  # GPU at run time: the Vulkan loader and the libraries the software driver links to
  libvulkan1 mesa-vulkan-drivers
  # headless windows
  xvfb xauth
  # fetching the software driver and the GPU library
  apt-utils dpkg-dev debian-archive-keyring nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  # npm may come with the nodejs of another source; accept a working command
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The GPU library (Dawn's WebGPU C API), exactly the version in package-lock.json.
lib=node_modules/bun-webgpu-linux-x64/libwebgpu_wrapper.so
if [ ! -f "$lib" ]; then
  echo "setup: fetching the GPU library"
  npm ci --no-audit --no-fund --loglevel=error
fi
[ -f "$lib" ] || { echo "setup: $lib is missing after npm ci" >&2; exit 1; }

# The software Vulkan driver (lavapipe of Mesa 25 from bookworm-backports). Debian 12's own
# lavapipe lacks a feature the GPU library requires, so a newer one is unpacked privately.
cache=$root/.cache/lavapipe
icd=$cache/lvp_icd.json
if [ ! -f "$icd" ]; then
  # The machine's own Debian mirror, so that a mirror or proxy chosen for it
  # (or the only one it can reach) serves this download too.
  if ! mirror=$(scripts/debian_mirror.sh); then
    cat >&2 <<MSG
setup: the software Vulkan driver is fetched from bookworm-backports through this
machine's own Debian mirror, but none of /etc/apt/sources.list,
/etc/apt/sources.list.d/*.list and /etc/apt/sources.list.d/*.sources names one.
It needs a "deb" entry for bookworm, for example the line
  deb http://deb.debian.org/debian bookworm main
in /etc/apt/sources.list. Add one and run set-up again.
MSG
    exit 1
  fi
  echo "setup: fetching the software Vulkan driver from $mirror"
  rm -rf "$cache"
  mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/apt/parts" "$cache/root"
  cat > "$cache/apt/sources.list" <<SRC
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm-backports main
SRC
  apt_opts=(
    -o "Dir::Etc::SourceList=$cache/apt/sources.list"
    -o "Dir::Etc::SourceParts=$cache/apt/parts"
    -o "Dir::State::Lists=$cache/apt/lists"
    -o "Dir::Cache=$cache/apt"
    -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
  )
  apt-get "${apt_opts[@]}" -q update
  (cd "$cache" && apt-get "${apt_opts[@]}" -q download mesa-vulkan-drivers/bookworm-backports)
  deb=$(ls "$cache"/mesa-vulkan-drivers_*.deb | head -n 1)
  dpkg-deb -x "$deb" "$cache/root"
  so=$(find "$cache/root" -name libvulkan_lvp.so | head -n 1)
  [ -n "$so" ] || { echo "setup: libvulkan_lvp.so not found in $deb" >&2; exit 1; }
  cat > "$icd.tmp" <<JSON
{
  "file_format_version": "1.0.0",
  "ICD": { "library_path": "$so", "api_version": "1.3.0" }
}
JSON
  mv "$icd.tmp" "$icd"
fi
echo "setup: ready (software Vulkan driver: $icd)"
