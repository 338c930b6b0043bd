#!/usr/bin/env bash
# Sets up, builds and starts Orvessa. Without a display it runs under Xvfb;
# without a Vulkan driver it uses the software driver that set-up fetched.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh normal
if [ -z "${VK_ICD_FILENAMES:-}" ] && ! ls /usr/share/vulkan/icd.d/*.json 2>/dev/null | grep -qv -E 'lvp_icd'; then
  export VK_ICD_FILENAMES=$root/.cache/lavapipe/lvp_icd.json
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/src/orvessa "$@"
fi
exec build/src/orvessa "$@"
