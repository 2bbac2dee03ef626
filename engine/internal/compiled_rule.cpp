// SPDX-License-Identifier: MIT
#include "engine/internal/compiled_rule.h"

#include <algorithm>
#include <cstring>

#include "engine/text.h"

namespace roz::detail {
namespace {

// How common a byte of folded text is, roughly, in Czech prose: the search
// anchors each pattern at its least common byte.
constexpr int Commonness(unsigned char b) {
    constexpr const char* kLetters = "eaointsrvlkudpmczyhjb";  // most common first
    if (b == ' ') return 100;
    if (b >= 0xC3 && b <= 0xC5) return 90;  // lead byte of most Czech accented letters
    if (b >= 0x80) return 20;
    for (int i = 0; kLetters[i] != 0; ++i) {
        if (kLetters[i] == b) return 89 - 2 * i;
    }
    if (b >= 'a' && b <= 'z') return 10;
    if (b >= '0' && b <= '9') return 25;
    if (b == ',' || b == '.' || b == '\n') return 40;
    return 15;
}

}  // namespace

bool IsWholeUtf8(std::string_view s) noexcept {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t size = CharSize(s, i);
        if (size == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += size;
    }
    return true;
}

namespace {

// Writing `now` where `was` stood can make an occurrence of `pattern` that
// shares a byte with `now` and was not there before (MayCreate; with `was`
// empty, any occurrence that shares a byte with `now`: CanOverlap).
bool MakesOccurrence(std::string_view was, std::string_view now, std::string_view pattern) {
    if (now.find(pattern) != std::string_view::npos || pattern.find(now) != std::string_view::npos)
        return true;
    for (std::size_t k = 1; k < std::min(now.size(), pattern.size()); ++k) {
        // The pattern's first k bytes over the replacement's last k.
        if (now.substr(now.size() - k) == pattern.substr(0, k) &&
            (k > was.size() || was.substr(was.size() - k) != now.substr(now.size() - k)))
            return true;
        // The pattern's last k bytes over the replacement's first k.
        if (pattern.substr(pattern.size() - k) == now.substr(0, k) &&
            (k > was.size() || was.substr(0, k) != now.substr(0, k)))
            return true;
    }
    return false;
}

}  // namespace

bool CanOverlap(std::string_view written, std::string_view pattern) {
    return MakesOccurrence({}, written, pattern);
}

bool MayCreate(const CompiledRule& earlier, const CompiledRule& later) {
    return MakesOccurrence(earlier.Fold, earlier.ReplacementFold, later.Fold);
}

CompiledRule CompileRule(const Tnahrad& slot, bool byChance) {
    CompiledRule rule;
    rule.Fold = LowerText(slot.Pattern);
    rule.Replacement = slot.Replacement;
    rule.ReplacementFold = LowerText(slot.Replacement);
    rule.ContextFree = !slot.Replacement.empty() && IsWholeUtf8(slot.Replacement);
    rule.ByChance = byChance;
    for (std::size_t i = 1; i < rule.Fold.size(); ++i) {
        const auto b = static_cast<unsigned char>(rule.Fold[i]);
        if (Commonness(b) < Commonness(static_cast<unsigned char>(rule.Fold[rule.Anchor]))) {
            rule.Anchor = i;
        }
    }
    rule.Second = rule.Anchor == 0 && rule.Fold.size() > 1 ? 1 : 0;
    for (std::size_t i = rule.Second + 1; i < rule.Fold.size(); ++i) {
        const auto b = static_cast<unsigned char>(rule.Fold[i]);
        if (i != rule.Anchor &&
            Commonness(b) < Commonness(static_cast<unsigned char>(rule.Fold[rule.Second]))) {
            rule.Second = i;
        }
    }
    const std::size_t head = std::min<std::size_t>(8, rule.Fold.size());
    std::memcpy(&rule.Head, rule.Fold.data(), head);
    rule.HeadMask = head == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * head)) - 1;
    return rule;
}

}  // namespace roz::detail
