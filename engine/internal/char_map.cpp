// SPDX-License-Identifier: MIT
#include "engine/internal/char_map.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/text.h"
#include "engine/utf8.h"

namespace roz::detail {
namespace {

std::uint32_t CharKey(std::string_view c) noexcept {
    std::uint32_t key = 0;
    std::memcpy(&key, c.data(), std::min<std::size_t>(c.size(), 4));
    return key;
}

}  // namespace

CharMap::CharMap(const std::vector<CompiledRule>& rules) : entries_(256 + 2048) {
    // Every character its own image.
    for (unsigned b = 0; b < 256; ++b) {
        entries_[b].Bytes[0] = static_cast<char>(b);
        entries_[b].Size = 1;
        special_[b] = b >= 0xC0;
    }
    for (std::size_t k = 0; k < 2048; ++k) {
        const char c[2] = {static_cast<char>(0xC0 | (k >> 6)),
                           static_cast<char>(0x80 | (k & 0x3F))};
        std::memcpy(entries_[256 + k].Bytes, c, 2);
        entries_[256 + k].Size = 2;
    }
    // Every character that some rule matches: the small letter of its pattern
    // and that letter's capital. Its image: the rules run over it alone.
    std::vector<std::string> domain;
    for (const CompiledRule& rule : rules) {
        domain.push_back(rule.Fold);
        domain.push_back(UpperText(rule.Fold));
    }
    std::sort(domain.begin(), domain.end());
    domain.erase(std::unique(domain.begin(), domain.end()), domain.end());
    // A rule changes an image only where the image's capitals hold the
    // pattern's; the others are passed over without building their capitals.
    std::vector<std::string> upperFolds;
    upperFolds.reserve(rules.size());
    for (const CompiledRule& rule : rules) upperFolds.push_back(UpperText(rule.Fold));
    std::vector<std::pair<std::string, std::string>> images;
    for (const std::string& c : domain) {
        std::string image = c;
        std::string upperImage = UpperText(image);
        for (std::size_t r = 0; r < rules.size(); ++r) {
            if (upperImage.find(upperFolds[r]) == std::string::npos) continue;
            image = ReplaceText(image, rules[r].Fold, rules[r].Replacement);
            upperImage = UpperText(image);
        }
        if (image != c) images.emplace_back(c, image);
    }
#if defined(__SSE2__)
    // The ASCII characters to swap after the map: their image one ASCII
    // byte, and no image holding them.
    bool inImage[128] = {};
    for (const auto& [c, image] : images) {
        for (const char b : image) {
            if (static_cast<unsigned char>(b) < 0x80) inImage[static_cast<unsigned char>(b)] = true;
        }
    }
    for (const auto& [c, image] : images) {
        const auto b = static_cast<unsigned char>(c[0]);
        if (c.size() != 1 || b >= 0x80 || inImage[b] || image.size() != 1 ||
            static_cast<unsigned char>(image[0]) >= 0x80 || swapCount_ == kSwapped)
            continue;
        swapFrom_[swapCount_] = c[0];
        swapTo_[swapCount_] = image[0];
        ++swapCount_;
    }
    // Whether `c` is swapped, and for `to` (which may be any byte, NUL too).
    const auto swapsTo = [&](char c, char to) {
        const char* at = std::find(swapFrom_, swapFrom_ + swapCount_, c);
        return at != swapFrom_ + swapCount_ && swapTo_[at - swapFrom_] == to;
    };
    swapCaseless_ = swapCount_ > 0;
    for (std::size_t k = 0; k < swapCount_; ++k) {
        const char small = static_cast<char>(swapFrom_[k] | 0x20);
        swapCaseless_ = swapCaseless_ && small >= 'a' && small <= 'z' &&
                        swapsTo(small, swapTo_[k]) &&
                        swapsTo(static_cast<char>(small - 0x20), swapTo_[k]);
    }
    for (std::size_t k = 0; k < swapCount_; ++k) {
        const char key = swapCaseless_ ? static_cast<char>(swapFrom_[k] | 0x20) : swapFrom_[k];
        if (std::find(swapKeys_, swapKeys_ + swapKeyCount_, key) != swapKeys_ + swapKeyCount_)
            continue;
        swapKeys_[swapKeyCount_] = key;
        swapPut_[swapKeyCount_] = swapTo_[k];
        ++swapKeyCount_;
    }
#endif
    // A swapped character keeps itself as its entry: when the search for
    // the others takes it too, it is copied, and swapped with the rest.
    for (const auto& [c, image] : images) {
        if (c.size() != 1 ||
            std::find(swapFrom_, swapFrom_ + swapCount_, c[0]) == swapFrom_ + swapCount_)
            Set(c, image);
    }
    std::sort(long_.begin(), long_.end(),
              [](const Long& a, const Long& b) { return a.Key < b.Key; });
}

void CharMap::Set(std::string_view c, std::string_view image) {
    growth_ = std::max(growth_, (image.size() + c.size() - 1) / c.size());
    const auto lead = static_cast<unsigned char>(c[0]);
    Short* entry = c.size() == 1   ? &entries_[lead]
                   : c.size() == 2 ? &entries_[TwoByteIndex(lead, static_cast<unsigned char>(c[1]))]
                                   : nullptr;
    if (c.size() == 1 && lead < 0x80) {
        special_[lead] = true;
        // Looked for with bit 5 set, which takes a capital to its small letter.
        const auto sought = static_cast<char>(lead | 0x20);
        const char* begin = asciiMapped_;
        const char* end = begin + std::min(asciiCount_, kAsciiSeen);
        if (std::find(begin, end, sought) == end) {
            if (asciiCount_ < kAsciiSeen) asciiMapped_[asciiCount_] = sought;
            ++asciiCount_;
        }
    }
    if (entry != nullptr && image.size() < 16) {
        std::memcpy(entry->Bytes, image.data(), image.size());
        entry->Size = static_cast<std::uint8_t>(image.size());
        return;
    }
    if (entry != nullptr) entry->Size = kLong;
    if (c.size() > 2) longer_[lead] = true;
    long_.push_back({CharKey(c), static_cast<std::uint32_t>(images_.size()),
                     static_cast<std::uint32_t>(image.size())});
    images_.insert(images_.end(), image.begin(), image.end());
    images_.resize((images_.size() + 15) / 16 * 16 + 16, '\0');
}

// The image of a character kept in images_, or an empty view for a character
// the map leaves alone.
std::string_view CharMap::LongImage(std::string_view c) const noexcept {
    const std::uint32_t key = CharKey(c);
    const auto it = std::lower_bound(long_.begin(), long_.end(), key,
                                     [](const Long& a, std::uint32_t k) { return a.Key < k; });
    if (it == long_.end() || it->Key != key) return {};
    return std::string_view(images_.data() + it->Offset, it->Size);
}

}  // namespace roz::detail
