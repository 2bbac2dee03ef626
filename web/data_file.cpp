// SPDX-License-Identifier: MIT
#include "web/data_file.h"

#include <charconv>

#include "engine/settings.h"

namespace roz::web {
namespace {

// Writes and reads back a container of named byte sections, where the size in each header, not a
// delimiter, tells the reader where the bytes end, so they may hold newlines.
constexpr std::string_view kMagic = "ROZDATA 1\n";

}  // namespace

std::string WriteDataFile(const DataSections& sections) {
    std::string file(kMagic);
    for (const auto& [name, bytes] : sections) {
        // The name must hold no space or newline, since the reader ends it at the first space.
        file += name + ' ' + std::to_string(bytes.size()) + '\n';
        file += bytes;
        file += '\n';
    }
    return file;
}

std::map<std::string, std::string_view, std::less<>> ReadDataFile(std::string_view file) {
    const auto bad = [] { return Error("not the page's dictionary data"); };
    if (!file.starts_with(kMagic)) throw bad();
    std::map<std::string, std::string_view, std::less<>> sections;
    for (std::size_t at = kMagic.size(); at < file.size();) {
        const std::size_t eol = file.find('\n', at);
        const std::size_t space = file.find(' ', at);
        // A space past the line's end belongs to later bytes, not this header.
        if (eol == std::string_view::npos || space == std::string_view::npos || space > eol) {
            throw bad();
        }
        std::size_t size = 0;
        const char* const digits = file.data() + space + 1;
        const auto [end, error] = std::from_chars(digits, file.data() + eol, size);
        // Subtracting from what is left, rather than adding to size, keeps a huge size from
        // wrapping round.
        if (error != std::errc() || end != file.data() + eol || size > file.size() - eol - 1 ||
            file.size() - eol - 1 - size < 1 || file[eol + 1 + size] != '\n') {
            throw bad();
        }
        // With a repeated name, emplace keeps the first section.
        sections.emplace(std::string(file.substr(at, space - at)), file.substr(eol + 1, size));
        // For "forms 3\nabc\n" at 10, eol is 17 and the next header starts at 22.
        at = eol + 1 + size + 1;
    }
    return sections;
}

}  // namespace roz::web
