// SPDX-License-Identifier: MIT
// Fuzzes the reading of the dictionary's cache file (lexicon::FormIndex::Read
// and Forms): a hostile file mapped as the index must be refused or read
// within its bounds, and every form a lookup gives must be a stretch of the
// file's text without a line break whose key is the key looked up.
//
// The first byte of an input picks how the rest becomes the file:
//   even: the rest is the whole file, and its first 64 bytes the identity the
//         reader expects (so a real cache file as a seed is taken, and most
//         changes to it fall to the checksum);
//   odd:  the rest is the body: a 16-bit little-endian entry count N, then N
//         entries of 8 bytes (fewer when the input is shorter), then the
//         text; the harness writes a header that matches (identity, count,
//         text size, checksum), so the entries and the text themselves are
//         what the reader meets. Such a file is refused only when its
//         entries are out of order.
// Then up to 32 keys are looked up: those of the text's lines and slices of
// the input.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/form_index.h"
#include "mending/key.h"

namespace {

using roz::lexicon::FormIndex;
using roz::lexicon::kFormIndexHeaderSize;
using roz::lexicon::kFormIndexIdentitySize;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "fuzz_cache: %s: %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// The file the inputs are written to, made once per process.
const std::string& CachePath() {
    static const std::string path = [] {
        std::string name = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/fuzz_cache.XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0) Fail("mkstemp", name);
        ::close(fd);
        std::atexit([] { ::unlink(CachePath().c_str()); });
        return name;
    }();
    return path;
}

void WriteCache(std::string_view bytes) {
    const int fd = ::open(CachePath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) Fail("open", CachePath());
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) Fail("write", CachePath());
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

void Put(std::string& out, std::uint64_t value) {
    out.append(reinterpret_cast<const char*>(&value), 8);
}

// The forms of the text as the index holds them: each line up to its '/'.
std::set<std::string_view> LinesOf(std::string_view text) {
    std::set<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        lines.insert(line.substr(0, line.find('/')));
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool repaired = (data[0] & 1) != 0;
    std::string_view rest = input.substr(1);

    std::string file, identity;
    std::string_view text;
    std::string_view entries;
    if (repaired) {
        std::uint64_t count = 0;
        if (rest.size() >= 2) {
            count = static_cast<std::uint64_t>(static_cast<std::uint8_t>(rest[0])) |
                    static_cast<std::uint64_t>(static_cast<std::uint8_t>(rest[1])) << 8;
            rest.remove_prefix(2);
        }
        count = std::min<std::uint64_t>(count, rest.size() / 8);
        entries = rest.substr(0, count * 8);
        text = rest.substr(count * 8);
        identity.assign("ROZFORMS");
        identity.resize(kFormIndexIdentitySize, 'i');
        file = identity;
        Put(file, count);
        Put(file, text.size());
        Put(file, roz::lexicon::Checksum(rest));
        file.resize(kFormIndexHeaderSize, '\0');
        file.append(rest);
    } else {
        file.assign(rest);
        identity.assign(rest.substr(0, kFormIndexIdentitySize));
        if (file.size() >= kFormIndexHeaderSize) {
            std::uint64_t count = 0;
            std::memcpy(&count, file.data() + kFormIndexIdentitySize, 8);
            if (count < file.size() / 8 && kFormIndexHeaderSize + count * 8 <= file.size()) {
                entries = std::string_view(file).substr(kFormIndexHeaderSize, count * 8);
                text = std::string_view(file).substr(kFormIndexHeaderSize + count * 8);
            }
        }
    }
    WriteCache(file);

    const std::unique_ptr<FormIndex> index = FormIndex::Read(CachePath(), identity);
    if (repaired) {
        std::vector<std::uint64_t> values(entries.size() / 8);
        if (!values.empty()) std::memcpy(values.data(), entries.data(), entries.size());
        if ((index != nullptr) != std::is_sorted(values.begin(), values.end()))
            Fail("a repaired file refused or taken against the order of its entries", input);
    }
    if (!index) return 0;

    const std::set<std::string_view> lines = LinesOf(text);
    std::vector<std::string> keys;
    for (const std::string_view line : lines) {
        if (keys.size() >= 24) break;
        keys.push_back(roz::mending::WordKey(line));
    }
    for (std::size_t at = 0; at < input.size() && keys.size() < 32; at += 1 + input.size() / 8)
        keys.emplace_back(input.substr(at, 1 + (data[at] & 15)));

    std::vector<std::string> forms;
    for (const std::string& key : keys) {
        forms.clear();
        index->Forms(key, forms);
        for (const std::string& form : forms) {
            if (form.find('\n') != std::string::npos || text.find(form) == std::string_view::npos)
                Fail("a form that is not in the text", form);
            if (roz::mending::WordKey(form) != key) Fail("a form of another key", form);
        }
    }
    return 0;
}
