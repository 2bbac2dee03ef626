# Sourced by ./run and ./test: installs the Debian packages the build needs,
# only when something is missing, so a second call does nothing.

# Packages needed to build and run the programs.
ROZ_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config librsvg2-bin)
# Packages needed on top of those to build and run the tests.
ROZ_TEST_PACKAGES=(libgtest-dev libgmock-dev desktop-file-utils appstream dpkg-dev groff-base)

roz_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$pkg"
        fi
    done
}

roz_ensure_packages() {
    local missing
    mapfile -t missing < <(roz_missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || {
            echo "Missing packages: ${missing[*]}; run as root or install sudo." >&2
            return 1
        }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures build/ once (Ninja, RelWithDebInfo) and builds what changed.
roz_build() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    if [ ! -f "$root/build/build.ninja" ]; then
        cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$root/build"
}
