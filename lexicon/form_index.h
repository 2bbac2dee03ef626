// SPDX-License-Identifier: MIT
// The cached key index of a dictionary's word forms (lexicon's own).
//
// File: a header (magic, format version, size, modification time and hash of
// the .dic and .aff it was made from, entry count, text size, checksum of
// what follows), then the entries (64 bits each, sorted: the 32-bit hash of a
// form's WordKey over the form's offset in the text), then the text (the
// forms as unmunch gives them, one a line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/lexicon.h"
#include "lexicon/word_forms.h"
#include "mending/form_source.h"

namespace roz::lexicon {

inline constexpr std::uint32_t kFormIndexVersion = 3;
// The header's first part, which names what the index was made from (magic,
// version, both files), and the whole header (then the entry count, the text
// size and the checksum, each 64 bits, native order, then zeros).
inline constexpr std::size_t kFormIndexIdentitySize = 64;
inline constexpr std::size_t kFormIndexHeaderSize = 96;

std::uint64_t Checksum(std::string_view bytes, std::uint64_t seed = 0) noexcept;

class FormIndex : public mending::FormSource {
public:
    // The index for `location`, from the cache when it is valid, else built
    // (and written; a cache that cannot be written is only noted).
    static std::unique_ptr<FormIndex> Open(const Location& location, const Note& note);
    // The index in the file at `path` when it is a regular file holding a
    // valid index whose header begins with `identity`, else nullptr:
    //   Read("/no/such/file", identity) == nullptr
    static std::unique_ptr<FormIndex> Read(const std::string& path, std::string_view identity);
    ~FormIndex() override;

    void Forms(std::string_view key, std::vector<std::string>& forms) const override;

private:
    FormIndex() = default;
    bool Map(int fd, std::string_view identity);
    void Build(const Location& location, const DictionaryFacts& facts, std::string_view identity);

    void* mapping_ = nullptr;
    std::size_t mapping_size_ = 0;
    std::vector<char> owned_;
    const std::uint64_t* entries_ = nullptr;
    std::size_t entry_count_ = 0;
    std::string_view text_;
};

}  // namespace roz::lexicon
