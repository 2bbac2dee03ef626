// SPDX-License-Identifier: MIT
#include "lexicon/form_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dictionary/key.h"
#include "i18n/messages.h"

namespace roz::lexicon {
namespace {

constexpr char kMagic[8] = {'R', 'O', 'Z', 'F', 'O', 'R', 'M', 'S'};
// 8 bytes of magic, 8 of version and three 8-byte values for each of two files: 8 + 8 + 2 * 24 =
// 64.
constexpr std::size_t kIdentitySize = 64;  // magic, version, both files
// The three values after the identity end at byte 88, and padding brings the header to 96. A
// multiple of 8 keeps the entries aligned for access as 64-bit integers.
constexpr std::size_t kHeaderSize = 96;    // identity, count, text size, checksum, padding

// FNV-1a over the key's bytes. Build stores these hashes and Forms computes them again to search,
// so changing the function also needs a new kFormIndexVersion; otherwise old caches would still
// validate while lookups missed.
std::uint32_t KeyHash(std::string_view key) noexcept {
    std::uint32_t h = 2166136261u;
    for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Appends the value in the machine's own byte order; Get reads it back the same way.
void Put(std::string& out, std::uint64_t value) {
    out.append(reinterpret_cast<const char*>(&value), 8);
}

// The caller guarantees that at + 8 lies within `bytes`. Copying avoids any demand on alignment.
std::uint64_t Get(std::string_view bytes, std::size_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + at, 8);
    return value;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// Magic, format version, then size, modification time and checksum of the
// .dic and the .aff. Throws DictionaryMissing when either is missing.
std::string Identity(const Location& location) {
    std::string identity(kMagic, sizeof kMagic);
    Put(identity, kFormIndexVersion);
    for (const std::string* path : {&location.dic, &location.aff}) {
        struct stat info {};
        if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            throw DictionaryMissing(
                i18n::Format(i18n::Tr("the Czech spelling dictionary is missing (%s): install the "
                                      "package hunspell-cs"),
                             {*path}));
        }
        Put(identity, static_cast<std::uint64_t>(info.st_size));
        // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
        Put(identity, static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                          static_cast<std::uint64_t>(info.st_mtim.tv_nsec));
        // Detects changed contents even when size and modification time stayed the same, at the
        // price of reading both files on every Open.
        Put(identity, Checksum(ReadFile(*path)));
    }
    return identity;
}

bool IsExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// A name with a slash is taken as a path and not searched for. Otherwise the folders of PATH are
// tried from left to right and the first executable match wins; "" means none was found.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return IsExecutable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
        if (IsExecutable(candidate)) return candidate;
        // Tested only after the candidate was tried, so the last folder, which has no colon behind
        // it, is searched too.
        if (colon == std::string_view::npos) return "";
        rest.remove_prefix(colon + 1);
    }
}

// Inside single quotes the shell treats everything but the quote itself literally. A quote
// therefore closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// Mixes whole 8-byte words first and the remaining bytes one by one: 19 bytes are two words and
// three single bytes. The length goes into the starting value. Both the identity and the cache
// body depend on the result, so changing it makes existing caches invalid.
std::uint64_t Checksum(std::string_view bytes, std::uint64_t seed) noexcept {
    std::uint64_t h = seed ^ 0x9E3779B97F4A7C15ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ull;
    h ^= h >> 29;
    return h * 0xC4CEB9FE1A85EC53ull;
}

// The identity comes first, so a missing .dic or .aff throws even when a cache exists. unmunch is
// looked up only after the cache is rejected; with a valid cache it need not be installed.
std::unique_ptr<FormIndex> FormIndex::Open(const Location& location, const Note& note) {
    const std::string identity = Identity(location);
    std::unique_ptr<FormIndex> index(new FormIndex);
    if (index->Map(location.cache, identity)) return index;
    const std::string unmunch = FindProgram(location.unmunch);
    if (unmunch.empty()) {
        throw DictionaryMissing(
            i18n::Tr("unmunch, which expands the Czech dictionary, is missing: "
                     "install the package hunspell-tools"));
    }
    if (note) {
        note(i18n::Format(i18n::Tr("building the index of the Czech dictionary's word forms in %s "
                                   "(once, a few seconds)"),
                          {location.cache}));
    }
    index->Build({location.dic, location.aff, location.cache, unmunch}, identity);
    return index;
}

FormIndex::~FormIndex() {
    if (mapping_) ::munmap(mapping_, mapping_size_);
}

// Returns false when the file cannot be opened or mapped, or does not match, and leaves the
// members untouched, so Open can go on to Build on the same object.
bool FormIndex::Map(const std::string& path, const std::string& identity) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    void* mapping = MAP_FAILED;
    // A shorter file is refused here, which keeps the header reads below within the mapping.
    if (::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) >= kHeaderSize) {
        // The mapping stays valid after its descriptor is closed.
        mapping =
            ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (mapping == MAP_FAILED) return false;
    const std::string_view bytes(static_cast<const char*>(mapping),
                                 static_cast<std::size_t>(info.st_size));
    const std::uint64_t count = Get(bytes, kIdentitySize);
    const std::uint64_t text_size = Get(bytes, kIdentitySize + 8);
    // The two bounds on count and text_size come before the sum so that it cannot wrap around. The
    // sizes must then fit exactly: 2 entries and 20 bytes of text need 96 + 16 + 20 = 132 bytes.
    // The checksum comes last because it reads the whole body.
    const bool valid = bytes.substr(0, kIdentitySize) == identity && count < bytes.size() / 8 &&
                       text_size <= bytes.size() &&
                       kHeaderSize + count * 8 + text_size == bytes.size() &&
                       Checksum(bytes.substr(kHeaderSize)) == Get(bytes, kIdentitySize + 16);
    if (!valid) {
        ::munmap(mapping, bytes.size());
        return false;
    }
    mapping_ = mapping;
    mapping_size_ = bytes.size();
    entries_ = reinterpret_cast<const std::uint64_t*>(bytes.data() + kHeaderSize);
    entry_count_ = count;
    text_ = bytes.substr(kHeaderSize + count * 8);
    return true;
}

void FormIndex::Build(const Location& location, const std::string& identity) {
    const std::string command = ShellQuote(location.unmunch) + " " + ShellQuote(location.dic) +
                                " " + ShellQuote(location.aff) + " 2>/dev/null";
    // popen hands the command to a shell, hence the quoting of each path.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw Error(i18n::Tr("cannot run unmunch"));
    // The forms are read straight into the buffer the index will live in,
    // then moved up behind the header and the entries.
    std::vector<char>& text = owned_;
    char block[1 << 16];
    while (const std::size_t n = std::fread(block, 1, sizeof block, pipe))
        text.insert(text.end(), block, block + n);
    const int status = ::pclose(pipe);
    // The exit status is known only after pclose. Failing here, before anything is written, leaves
    // an existing cache file as it was.
    if (status != 0 || text.empty())
        throw Error(i18n::Format(i18n::Tr("unmunch failed on %s"), {location.dic}));
    // The loop below relies on every line having an end: with npos for eol, eol + 1 would wrap to
    // 0 and the scan would start again.
    if (text.back() != '\n') text.push_back('\n');
    const std::size_t text_size = text.size();

    std::vector<std::uint64_t> entries;
    entries.reserve(text_size / 12);
    const std::string_view forms(text.data(), text_size);
    for (std::size_t start = 0; start < text_size;) {
        const std::size_t eol = forms.find('\n', start);
        std::string_view form = forms.substr(start, eol - start);
        // unmunch writes a form's flags after a slash when it keeps them.
        form = form.substr(0, form.find('/'));
        if (!form.empty()) {
            // The hash fills the upper 32 bits and the offset the lower, which must hold it: hash
            // 0x12345678 at offset 0x40 gives 0x1234567800000040. Sorting then puts equal hashes
            // side by side, in text order.
            entries.push_back(static_cast<std::uint64_t>(KeyHash(dictionary::WordKey(form))) << 32 |
                              start);
        }
        start = eol + 1;
    }
    std::sort(entries.begin(), entries.end());

    const std::size_t entry_bytes = entries.size() * 8;
    owned_.resize(kHeaderSize + entry_bytes + text_size);
    // The old and new places of the text can overlap, so this needs memmove. It must precede the
    // copy of the entries, which land where the text began. The entries hold offsets into the
    // text, not pointers, and survive the move.
    std::memmove(owned_.data() + kHeaderSize + entry_bytes, owned_.data(), text_size);
    std::memcpy(owned_.data() + kHeaderSize, entries.data(), entry_bytes);
    entry_count_ = entries.size();
    entries = {};
    std::string header = identity;
    Put(header, entry_count_);
    Put(header, text_size);
    // The checksum runs over the entries and the text as they lie in the file.
    Put(header, Checksum(std::string_view(owned_.data() + kHeaderSize, entry_bytes + text_size)));
    header.resize(kHeaderSize, '\0');
    std::memcpy(owned_.data(), header.data(), kHeaderSize);

    // Written beside, then renamed: a reader sees the old cache or the new.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(location.cache).parent_path(), error);
    // The process id keeps two programs that build the index at once from writing into the same
    // temporary file.
    const std::string temporary = location.cache + ".new" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(owned_.data(), static_cast<std::streamsize>(owned_.size()));
        out.close();
        // Closing first flushes the buffer, so a late write error shows in the stream's state too.
        // On failure only the temporary file goes; the index still works from owned_.
        if (!out || std::rename(temporary.c_str(), location.cache.c_str()) != 0) {
            std::remove(temporary.c_str());
        }
    }
    // Set once owned_ has its final size, since a later resize could move the buffer and leave
    // both views dangling.
    entries_ = reinterpret_cast<const std::uint64_t*>(owned_.data() + kHeaderSize);
    text_ = std::string_view(owned_.data() + kHeaderSize + entry_bytes, text_size);
}

// Appends to `forms` without clearing it; a key that is not found adds nothing.
void FormIndex::Forms(std::string_view key, std::vector<std::string>& forms) const {
    // With the lower half zero this is the smallest value an entry of this hash can have, so
    // lower_bound stops at the first of them.
    const std::uint64_t hash = static_cast<std::uint64_t>(KeyHash(key)) << 32;
    const std::uint64_t* it = std::lower_bound(entries_, entries_ + entry_count_, hash);
    for (; it != entries_ + entry_count_ && (*it & 0xFFFFFFFF00000000ull) == hash; ++it) {
        const std::size_t start = static_cast<std::uint32_t>(*it);
        if (start >= text_.size()) continue;
        std::size_t eol = text_.find('\n', start);
        if (eol == std::string_view::npos) eol = text_.size();
        std::string_view form = text_.substr(start, eol - start);
        form = form.substr(0, form.find('/'));
        // Different keys can share a hash, so the form's own key decides.
        if (dictionary::WordKey(form) == key) forms.emplace_back(form);
    }
}

}  // namespace roz::lexicon
