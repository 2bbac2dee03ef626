#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a fresh folder, as a user would:
#   install_tree.sh CMAKE BUILD_DIR DEST   # cmake --install BUILD_DIR --prefix DEST/usr
set -euo pipefail
cmake=$1 build=$2 dest=$3
rm -rf "$dest"
"$cmake" --install "$build" --prefix "$dest/usr"
