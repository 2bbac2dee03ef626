// SPDX-License-Identifier: MIT
#include "lexicon/form_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "i18n/messages.h"
#include "lexicon/cache_file.h"
#include "lexicon/word_forms.h"
#include "mending/key.h"

namespace roz::lexicon {
namespace {

// Keeps the Czech dictionary's word forms as one block of bytes (header, sorted entries, text)
// that serves alike from a mapped cache file and from memory. Open maps the cache when its header
// matches the dictionary files as they are now; otherwise it builds the block and tries to write
// it to the cache. Map and Build both end by pointing entries_ and text_ into their block, and
// Forms searches there without knowing which of them ran.
constexpr char kMagic[8] = {'R', 'O', 'Z', 'F', 'O', 'R', 'M', 'S'};
constexpr std::size_t kIdentitySize = kFormIndexIdentitySize;
constexpr std::size_t kHeaderSize = kFormIndexHeaderSize;

// FNV-1a in 32 bits. The hashes are stored in the cache file, so a change here needs a new
// kFormIndexVersion: old files would still pass every check in Map, and lookups would miss.
std::uint32_t KeyHash(std::string_view key) noexcept {
    std::uint32_t h = 2166136261u;
    for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Writes the eight bytes in the machine's own order, as Get reads them back.
void Put(std::string& out, std::uint64_t value) {
    out.append(reinterpret_cast<const char*>(&value), 8);
}

// The copy allows any alignment of `at`; the caller makes sure that eight bytes are there.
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

// The .dic and the .aff, whole. Throws DictionaryMissing when either is not a
// regular file.
struct DictionaryFiles {
    std::string dic, aff;
    struct stat dic_info {
    }, aff_info{};
};

DictionaryFiles ReadDictionary(const Location& location) {
    DictionaryFiles files;
    for (auto [path, text, info] : {std::tuple{&location.dic, &files.dic, &files.dic_info},
                                    std::tuple{&location.aff, &files.aff, &files.aff_info}}) {
        // stat follows symbolic links, so a link to a regular file is accepted here, unlike at the
        // cache path.
        if (::stat(path->c_str(), info) != 0 || !S_ISREG(info->st_mode)) {
            throw DictionaryMissing(
                i18n::Format(i18n::Tr("the Czech spelling dictionary is missing (%s): install the "
                                      "package hunspell-cs"),
                             {*path}));
        }
        *text = ReadFile(*path);
    }
    return files;
}

// Magic, format version, then size, modification time and checksum of the
// .dic and the .aff.
std::string Identity(const DictionaryFiles& files) {
    // 8 bytes of magic, 8 of version and twice 3 × 8 make 64 bytes. kIdentitySize must equal this
    // length, as Map compares exactly that many bytes and finds the entry count right behind them.
    std::string identity(kMagic, sizeof kMagic);
    Put(identity, kFormIndexVersion);
    for (auto [text, info] :
         {std::pair{&files.dic, &files.dic_info}, std::pair{&files.aff, &files.aff_info}}) {
        Put(identity, static_cast<std::uint64_t>(info->st_size));
        // Both parts as one number of nanoseconds: 2 s and 5 ns give 2000000005.
        Put(identity, static_cast<std::uint64_t>(info->st_mtim.tv_sec) * 1000000000u +
                          static_cast<std::uint64_t>(info->st_mtim.tv_nsec));
        Put(identity, Checksum(*text));
    }
    return identity;
}

bool IsExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// A name with a slash is taken as a path and not searched for. Otherwise the first executable
// match in PATH order wins, and an empty string means none was found.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return IsExecutable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
        if (IsExecutable(candidate)) return candidate;
        if (colon == std::string_view::npos) return "";
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

// Takes eight bytes at a time, then the rest singly: 11 bytes are one word and three single steps.
// The length goes into the starting value. Results are stored in cache files, so a change here
// makes the existing ones fail their check and be rebuilt.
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

std::unique_ptr<FormIndex> FormIndex::Open(const Location& location, const Note& note) {
    DictionaryFiles files = ReadDictionary(location);
    const std::string identity = Identity(files);
    // Translates the message itself, so callers pass it untranslated, marked with TrLater. Without
    // a note nothing is said.
    const auto say = [&note](const char* message, std::initializer_list<std::string_view> args) {
        if (note) note(i18n::Format(i18n::Tr(message), args));
    };
    std::unique_ptr<FormIndex> index(new FormIndex);
    CacheReader::Kind found = CacheReader::Kind::Missing;
    if (!location.cache.empty()) {
        // The reader closes its descriptor at the end of this block; a mapping stays valid after
        // that.
        const CacheReader reader(location.cache);
        found = reader.kind();
        if (found == CacheReader::Kind::Regular && index->Map(reader.fd(), identity)) return index;
    }
    const DictionaryFacts facts = CheckDictionary(location, files.dic, files.aff);
    files = {};  // the build needs the memory more than their text
    Location expanding = location;
    // Looked up only now, so a valid cache serves without unmunch being installed.
    expanding.unmunch = FindProgram(location.unmunch);
    if (expanding.unmunch.empty()) {
        throw DictionaryMissing(
            i18n::Tr("unmunch, which expands the Czech dictionary, is missing: "
                     "install the package hunspell-tools"));
    }
    if (location.cache.empty()) {
        say(i18n::TrLater("no folder for the cache of the Czech dictionary's index (neither "
                          "XDG_CACHE_HOME nor "
                          "a home folder): the index is built in memory for this run"),
            {});
        index->Build(expanding, facts, identity);
        return index;
    }
    CacheWriter writer(location.cache, note);
    // The writer waited for may have built this very index, so the cache is tried again before
    // doing the work twice. Returning here destroys `writer`, which drops the lock.
    if (writer.waited()) {
        const CacheReader reader(location.cache);
        if (reader.kind() == CacheReader::Kind::Regular && index->Map(reader.fd(), identity))
            return index;
    }
    const char* kCannotWrite = i18n::TrLater(
        "cannot write the cache %s (%s): the index of the Czech dictionary's word forms "
        "is built in memory for this run");
    // A file cannot be renamed over a directory, so Prepare is not even tried there. The writer
    // then has no failure text of its own, and the message below uses that of EISDIR.
    const bool writing = found != CacheReader::Kind::Directory && writer.Prepare();
    if (!writing) {
        say(kCannotWrite, {location.cache, found == CacheReader::Kind::Directory
                                               ? std::string_view(std::strerror(EISDIR))
                                               : std::string_view(writer.failure())});
    } else if (found == CacheReader::Kind::Other) {
        say(i18n::TrLater(
                "%s is not a regular file: it is not read, and a new index takes its place"),
            {location.cache});
    } else {
        say(i18n::TrLater("building the index of the Czech dictionary's word forms in %s (once, a "
                          "few seconds)"),
            {location.cache});
    }
    // Built while `writer` still holds its lock, if it got one, so that a waiting program finds
    // the finished file. If Commit fails, the index still serves from owned_.
    index->Build(expanding, facts, identity);
    if (writing && !writer.Commit(std::string_view(index->owned_.data(), index->owned_.size())))
        say(kCannotWrite, {location.cache, writer.failure()});
    return index;
}

// Only reads: a missing, outdated or damaged file gives nullptr, and nothing is built.
std::unique_ptr<FormIndex> FormIndex::Read(const std::string& path, std::string_view identity) {
    const CacheReader reader(path);
    if (reader.kind() != CacheReader::Kind::Regular) return nullptr;
    std::unique_ptr<FormIndex> index(new FormIndex);
    if (!index->Map(reader.fd(), identity)) return nullptr;
    return index;
}

FormIndex::~FormIndex() {
    if (mapping_) ::munmap(mapping_, mapping_size_);
}

bool FormIndex::Map(int fd, std::string_view identity) {
    struct stat info {};
    // The header must be there in full before Get reads the counts from it.
    if (::fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(kHeaderSize)) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) return false;
    const std::string_view bytes(static_cast<const char*>(mapping), size);
    const std::uint64_t count = Get(bytes, kIdentitySize);
    const std::uint64_t text_size = Get(bytes, kIdentitySize + 8);
    // The order matters: the limit on `count` comes before count * 8, which could wrap round (a
    // count of 2^61 would give 0), and the checksum, which reads the whole file, comes last. In a
    // file of 1000 bytes `count` must be below 125.
    const bool valid = bytes.substr(0, kIdentitySize) == identity && count < bytes.size() / 8 &&
                       text_size <= bytes.size() &&
                       kHeaderSize + count * 8 + text_size == bytes.size() &&
                       Checksum(bytes.substr(kHeaderSize)) == Get(bytes, kIdentitySize + 16);
    // Sorted entries, or the binary search of Forms has no meaning.
    const auto* entries = reinterpret_cast<const std::uint64_t*>(bytes.data() + kHeaderSize);
    // The entries are looked at only when `valid` has shown that they lie inside the mapping.
    if (!valid || !std::is_sorted(entries, entries + count)) {
        ::munmap(mapping, bytes.size());
        return false;
    }
    // Members are set only after every check, so a failed Map leaves the object empty and Open can
    // go on to Build it.
    mapping_ = mapping;
    mapping_size_ = bytes.size();
    entries_ = entries;
    entry_count_ = count;
    text_ = bytes.substr(kHeaderSize + count * 8);
    return true;
}

// Calls visit(form, offset) for each form of `forms` (one a line; unmunch
// writes a form's flags after a slash when it keeps them).
template <typename Visit>
void EachForm(std::string_view forms, Visit&& visit) {
    for (std::size_t start = 0; start < forms.size();) {
        const std::size_t eol = forms.find('\n', start);
        std::string_view form = forms.substr(start, eol - start);
        form = form.substr(0, form.find('/'));
        if (!form.empty()) visit(form, start);
        start = eol + 1;
    }
}

void FormIndex::Build(const Location& location, const DictionaryFacts& facts,
                      std::string_view identity) {
    std::vector<char> expanded;
    const std::size_t count = ExpandForms(location, facts, expanded);
    const std::size_t text_size = expanded.size();

    // One buffer of the file's size: the text moved in behind the header and
    // the entries, which are then made in place (no second copy of either).
    const std::size_t entry_bytes = count * 8;
    // The same layout as the file, so Commit can write owned_ as it is.
    owned_.assign(kHeaderSize + entry_bytes + text_size, '\0');
    std::memcpy(owned_.data() + kHeaderSize + entry_bytes, expanded.data(), text_size);
    expanded = {};
    const std::string_view forms(owned_.data() + kHeaderSize + entry_bytes, text_size);
    auto* entries = reinterpret_cast<std::uint64_t*>(owned_.data() + kHeaderSize);
    std::size_t next = 0;
    // The same lines ExpandForms counted: `next` ends at `count`.
    EachForm(forms, [entries, count, &next](std::string_view form, std::size_t start) {
        // There is room for `count` entries only; this keeps a further form from being written
        // into the text behind them.
        if (next == count) return;
        // Hash in the upper half, offset of the line in the lower: hash 0x2A at offset 7 gives
        // 0x0000002A00000007. The offset must fit in 32 bits, or it would change the hash.
        entries[next++] = static_cast<std::uint64_t>(KeyHash(mending::WordKey(form))) << 32 | start;
    });
    // Sorts by hash and, within one hash, by offset, so Forms gives matches in the order of the
    // text.
    std::sort(entries, entries + count);
    entry_count_ = count;
    // Identity, count, text size and checksum, in the order in which Map reads them; zeros fill
    // the rest of the header.
    std::string header(identity);
    Put(header, entry_count_);
    Put(header, text_size);
    // The checksum runs over the entries and the text as they lie in the file.
    Put(header, Checksum(std::string_view(owned_.data() + kHeaderSize, entry_bytes + text_size)));
    header.resize(kHeaderSize, '\0');
    std::memcpy(owned_.data(), header.data(), kHeaderSize);
    // Both point into owned_, which must not be resized or reassigned from here on.
    entries_ = entries;
    text_ = forms;
}

// Appends to `forms` and does not clear it. `key` must already be in the form that
// mending::WordKey gives.
void FormIndex::Forms(std::string_view key, std::vector<std::string>& forms) const {
    // With a lower half of 0 this is the smallest entry the hash can have, so lower_bound lands on
    // the first of its run.
    const std::uint64_t hash = static_cast<std::uint64_t>(KeyHash(key)) << 32;
    const std::uint64_t* it = std::lower_bound(entries_, entries_ + entry_count_, hash);
    for (; it != entries_ + entry_count_ && (*it & 0xFFFFFFFF00000000ull) == hash; ++it) {
        const std::size_t start = static_cast<std::uint32_t>(*it);
        if (start >= text_.size()) continue;
        std::size_t eol = text_.find('\n', start);
        if (eol == std::string_view::npos) eol = text_.size();
        std::string_view form = text_.substr(start, eol - start);
        form = form.substr(0, form.find('/'));
        // Different keys can share a hash, so the key is worked out again from the form itself and
        // compared.
        if (mending::WordKey(form) == key) forms.emplace_back(form);
    }
}

}  // namespace roz::lexicon
