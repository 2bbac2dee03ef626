#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes docs/screenshot.png: the real window with a sample run, rendered on
# Qt's offscreen platform, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
roz_ensure_packages "${ROZ_BUILD_PACKAGES[@]}" "${ROZ_TEST_PACKAGES[@]}"
roz_build
mkdir -p docs
QT_QPA_PLATFORM=offscreen build/bin/rozedazoz_screenshot docs/screenshot.png
