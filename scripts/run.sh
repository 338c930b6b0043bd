#!/usr/bin/env bash
# Sets up, builds and starts Orvessa. Without a display it runs under Xvfb.
# The GPU driver: a machine with a GPU device keeps its system drivers; one
# without uses the software driver that set-up fetched, whatever driver files
# the system holds (driver packages install files for GPUs the machine does
# not have, and Debian's own software driver is too old for the GPU library).
# A driver named in VK_ICD_FILENAMES or VK_DRIVER_FILES is kept.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh program

# Render nodes of the kernel's GPU drivers, NVIDIA's own driver, and the GPU
# of a Windows host under WSL.
has_gpu_device() {
  compgen -G '/dev/dri/renderD*' >/dev/null || compgen -G '/dev/nvidia[0-9]*' >/dev/null || [ -e /dev/dxg ]
}
if [ -z "${VK_ICD_FILENAMES:-}" ] && [ -z "${VK_DRIVER_FILES:-}" ] && ! has_gpu_device; then
  export VK_ICD_FILENAMES=$root/.cache/lavapipe/lvp_icd.json
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/src/orvessa "$@"
fi
exec build/src/orvessa "$@"
