// SPDX-License-Identifier: MIT
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "lexicon/lexicon.h"

namespace roz::lexicon {
namespace {

// Works out where the dictionary, its affix file, unmunch and the cached index are, from
// environment variables with fixed fallbacks. A variable set to nothing counts as unset.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The home folder of the user's entry in the password database, "" without one.
std::string PasswordHome() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry does not fit, so the buffer doubles and the call is repeated until it
    // reaches 1 MiB. On failure found is null and the home is "".
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // pw_dir points into buffer, so it is copied into the returned string before buffer goes.
    return found && found->pw_dir ? found->pw_dir : "";
}

}  // namespace

std::string CacheHome() {
    const std::string xdg = Environment("XDG_CACHE_HOME");
    if (IsAbsolute(xdg)) return xdg;
    std::string home = Environment("HOME");
    if (!IsAbsolute(home)) home = PasswordHome();
    if (!IsAbsolute(home)) return "";
    // A home of "/" gives "/.cache", not "//.cache".
    return (home == "/" ? "" : home) + "/.cache";
}

Location SystemLocation() {
    Location location;
    std::string base = Environment("ROZEDAZOZ_DICTIONARY");
    if (base.empty()) base = "/usr/share/hunspell/cs_CZ";
    location.dic = base + ".dic";
    location.aff = base + ".aff";
    const std::string cache = CacheHome();
    // Without a cache folder location.cache stays "", which stands for no cache.
    if (!cache.empty()) location.cache = cache + "/rozedazoz/cs_CZ.forms";
    location.unmunch = Environment("ROZEDAZOZ_UNMUNCH");
    if (location.unmunch.empty()) location.unmunch = "unmunch";
    return location;
}

}  // namespace roz::lexicon
