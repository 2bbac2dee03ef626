#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the project names its licence in an SPDX line within
# its first three lines: C++, CMake, shell and Python files and the scripts.
#   check_spdx.sh SOURCE_DIR
set -euo pipefail
cd "$1"
missing=$(find . -path ./.git -prune -o -path './build*' -prune -o -path ./tests/data -prune \
    -o -path ./fuzz/corpus -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \
    -o -name CMakeLists.txt -o -name '*.cmake' -o -name '*.sh' -o -name '*.py' -o -name '*.bash' \
    -o -name run -o -name test \) -print | LC_ALL=C sort | while read -r f; do
    head -3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || echo "$f"
done)
if [ -n "$missing" ]; then
    echo "FAIL: no SPDX-License-Identifier line in:" >&2
    echo "$missing" >&2
    exit 1
fi
echo "every source file names its licence"
