// SPDX-License-Identifier: MIT
#include "reference/reference.h"

#include <vector>

#include "engine/text.h"

namespace roz::reference {
namespace {

// Marks which byte offsets of `text` start a character (and the end).
std::vector<bool> CharBoundaries(std::string_view text) {
    std::vector<bool> starts(text.size() + 1, false);
    std::size_t i = 0;
    while (i < text.size()) {
        starts[i] = true;
        i += CharSize(text, i);
    }
    starts[text.size()] = true;
    return starts;
}

std::string ChangeCase(std::string_view text, const TransformSettings& settings,
                       Generator& generator) {
    std::string out(text.size(), '\0');
    std::size_t position = 1;
    for (std::size_t i = 0; i < text.size(); ++position) {
        const std::size_t size = CharSize(text, i);
        const std::string_view ch = text.substr(i, size);
        bool upper = position % 2 == 1;
        if (settings.CaseMode == TCaseMode::Random) {
            upper = !RandomCaseLowers(generator.RandomBelow(settings.RandomRange),
                                      settings.CaseModulus);
        }
        const std::string mapped = upper ? UpperText(ch) : LowerText(ch);
        out.replace(i, size, mapped);
        i += size;
    }
    return out;
}

}  // namespace

bool RandomCaseLowers(std::int32_t r, std::int32_t m) {
    if (m == 0) throw DivisionByZero();
    return (static_cast<std::int64_t>(r) + 1) % static_cast<std::int64_t>(m) == 0;
}

// Written again rather than calling roz::ReplaceText: that one decides
// character boundaries with the fast engine's IsCharStart, and the model must
// not share the code it checks.
std::string ReplaceText(std::string_view text, std::string_view pattern,
                        std::string_view replacement, ReplaceMode mode) {
    if (pattern.empty() || pattern.size() > text.size()) return std::string(text);
    const std::string upperText = UpperText(text);
    const std::string upperPattern = UpperText(pattern);
    const std::vector<bool> starts = CharBoundaries(text);

    std::string result;
    result.reserve(text.size());
    std::size_t rest = 0;  // start of the part not yet copied or searched
    std::size_t from = 0;  // where the next search begins
    while (true) {
        const std::size_t at = std::string_view(upperText).find(upperPattern, from);
        if (at == std::string_view::npos) break;
        const std::size_t end = at + upperPattern.size();
        // A byte match counts only where it covers whole characters.
        if (!starts[at] || !starts[end]) {
            from = at + 1;
            continue;
        }
        result.append(text.substr(rest, at - rest));
        result.append(replacement);
        rest = end;
        from = end;
        if (mode == ReplaceMode::FirstOnly) break;
    }
    result.append(text.substr(rest));
    return result;
}

std::string MangleText(std::string_view text, const TransformSettings& settings,
                       const VocabularyStore& store, Generator& generator) {
    generator.Reseed();
    std::string work(text);
    if (settings.ReplaceCharacters) {
        for (const Tnahrad& rule : store.ForwardRules) {
            if (rule.Chance <= 1) {
                work = reference::ReplaceText(work, rule.Pattern, rule.Replacement,
                                              ReplaceMode::Every);
            } else if (generator.RandomBelow(rule.Chance) == 0) {
                work = reference::ReplaceText(work, rule.Pattern, rule.Replacement,
                                              ReplaceMode::FirstOnly);
            }
        }
    }
    if (settings.AppendSmiley && !store.Smileys.empty()) {
        const auto k = generator.RandomBelow(static_cast<std::int32_t>(store.Smileys.size()));
        work += store.Smileys[static_cast<std::size_t>(k)];
    }
    if (settings.AppendBabble && !store.Babble.empty()) {
        const auto k = generator.RandomBelow(static_cast<std::int32_t>(store.Babble.size()));
        work += store.Babble[static_cast<std::size_t>(k)];
    }
    if (settings.CaseMode != TCaseMode::Off) work = ChangeCase(work, settings, generator);
    return work;
}

std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const VocabularyStore& store) {
    std::string work = settings.LowerCaseFirst ? LowerText(text) : std::string(text);
    if (settings.ReplaceCharacters) {
        for (const Tnahrad& rule : store.ReverseRules) {
            work = reference::ReplaceText(work, rule.Pattern, rule.Replacement, ReplaceMode::Every);
        }
    }
    return work;
}

std::string ApplyRules(std::string_view text, const RuleTable& table, Direction direction) {
    std::string work(text);
    for (const Tnahrad& rule : table) {
        if (direction == Direction::Forward && rule.Chance >= 2) continue;
        work = reference::ReplaceText(work, rule.Pattern, rule.Replacement, ReplaceMode::Every);
    }
    return work;
}

}  // namespace roz::reference
