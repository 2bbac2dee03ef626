#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes docs/screenshot.png: the real window with a sample run, rendered on
# Qt's offscreen platform, so no display is needed; and docs/web-desktop.png
# and docs/web-phone.png, which the page's browser tests take in headless
# Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
roz_ensure_packages "${ROZ_BUILD_PACKAGES[@]}" "${ROZ_TEST_PACKAGES[@]}" "${ROZ_WEB_PACKAGES[@]}"
roz_build
mkdir -p docs
QT_QPA_PLATFORM=offscreen build/bin/rozedazoz_screenshot docs/screenshot.png
roz_build_web
/usr/bin/python3 tests/web/page_test.py --site build-web/site --kudrnej build/bin/kudrnej \
    --screenshots docs --only '^screenshots_'
