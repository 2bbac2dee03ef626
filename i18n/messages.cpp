// SPDX-License-Identifier: MIT
#include "i18n/messages.h"

#include <clocale>
#include <filesystem>
#include <system_error>
#include <vector>

#if ROZ_HAVE_GETTEXT
#include <libintl.h>
#endif

namespace roz::i18n {
namespace {

constexpr const char* kDomain = "rozedazoz";

#if ROZ_HAVE_GETTEXT
// ../share/locale from the running program's own folder, when it exists.
std::filesystem::path LocaleFolderBesideProgram() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    auto folder = program.parent_path().parent_path() / "share" / "locale";
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}
#endif

}  // namespace

void InitMessages() {
    // Only the categories the messages use: their language, and the character
    // set of the C library's own texts (strerror). Loading every category
    // (LC_ALL) would open and map six more files at each start.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
#if ROZ_HAVE_GETTEXT
    const auto beside = LocaleFolderBesideProgram();
    bindtextdomain(kDomain, beside.empty() ? ROZ_LOCALEDIR : beside.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    textdomain(kDomain);
#endif
}

const char* Tr(const char* message) {
#if ROZ_HAVE_GETTEXT
    return dgettext(kDomain, message);
#else
    return message;
#endif
}

std::string Format(std::string_view format, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(format.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[i + 1];
        if (c == '%') {
            out += '%';
            ++i;
        } else if (c == 's') {
            if (next < values.size()) out += values[next];
            ++next;
            ++i;
        } else if (c >= '1' && c <= '9' && i + 3 < format.size() && format[i + 2] == '$' &&
                   format[i + 3] == 's') {
            const std::size_t index = static_cast<std::size_t>(c - '1');
            if (index < values.size()) out += values[index];
            i += 3;
        } else {
            out += '%';
        }
    }
    return out;
}

}  // namespace roz::i18n
