#include "reference/reference.h"

#include <vector>

#include "engine/text.h"
#include "reference/links.h"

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

// Position counts on from `position` (the first is 1), across the pieces of
// a text that a run with KeepLinks changes one after the other.
std::string ChangeCase(std::string_view text, const TransformSettings& settings,
                       Generator& generator, std::size_t& position) {
    std::string out(text.size(), '\0');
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

// A text cut at its protected spans: Pieces[0], Links[0], Pieces[1], ...,
// Links[n - 1], Pieces[n]. Without KeepLinks, the whole text is Pieces[0].
struct Split {
    std::vector<std::string> Pieces;
    std::vector<std::string> Links;

    Split(std::string_view text, bool keepLinks) {
        std::size_t at = 0;
        if (keepLinks) {
            for (const auto& [begin, end] : reference::FindLinks(text)) {
                Pieces.emplace_back(text.substr(at, begin - at));
                Links.emplace_back(text.substr(begin, end - begin));
                at = end;
            }
        }
        Pieces.emplace_back(text.substr(at));
    }

    std::string Joined() const {
        std::string out = Pieces[0];
        for (std::size_t k = 0; k < Links.size(); ++k) out += Links[k] + Pieces[k + 1];
        return out;
    }
};

}  // namespace

bool RandomCaseLowers(std::int32_t r, std::int32_t m) {
    if (m == 0) throw DivisionByZero();
    return (static_cast<std::int64_t>(r) + 1) % static_cast<std::int64_t>(m) == 0;
}

// Written again rather than calling roz::ReplaceText: that one decides
// character boundaries with the fast engine's IsCharStart, and the model must
// not share the code it checks.
std::string ReplaceText(std::string_view text, std::string_view pattern,
                        std::string_view replacement, ReplaceMode mode, bool* replaced) {
    if (replaced != nullptr) *replaced = false;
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
        if (replaced != nullptr) *replaced = true;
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
    // Every rule runs over each piece between the protected spans in turn, as
    // over texts of their own; a chance rule that fired replaces the first
    // occurrence in the first piece that holds one.
    Split work(text, settings.KeepLinks);
    if (settings.ReplaceCharacters) {
        for (const Tnahrad& rule : store.ForwardRules) {
            if (rule.Chance <= 1) {
                for (std::string& piece : work.Pieces) {
                    piece = reference::ReplaceText(piece, rule.Pattern, rule.Replacement,
                                                   ReplaceMode::Every);
                }
            } else if (generator.RandomBelow(rule.Chance) == 0) {
                for (std::string& piece : work.Pieces) {
                    bool replaced = false;
                    piece = reference::ReplaceText(piece, rule.Pattern, rule.Replacement,
                                                   ReplaceMode::FirstOnly, &replaced);
                    if (replaced) break;
                }
            }
        }
    }
    // The appended parts join the last piece.
    if (settings.AppendSmiley && !store.Smileys.empty()) {
        const auto k = generator.RandomBelow(static_cast<std::int32_t>(store.Smileys.size()));
        work.Pieces.back() += store.Smileys[static_cast<std::size_t>(k)];
    }
    if (settings.AppendBabble && !store.Babble.empty()) {
        const auto k = generator.RandomBelow(static_cast<std::int32_t>(store.Babble.size()));
        work.Pieces.back() += store.Babble[static_cast<std::size_t>(k)];
    }
    if (settings.CaseMode != TCaseMode::Off) {
        std::size_t position = 1;
        for (std::string& piece : work.Pieces) {
            piece = ChangeCase(piece, settings, generator, position);
        }
    }
    return work.Joined();
}

std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const VocabularyStore& store) {
    Split work(text, settings.KeepLinks);
    for (std::string& piece : work.Pieces) {
        if (settings.LowerCaseFirst) piece = LowerText(piece);
        if (!settings.ReplaceCharacters) continue;
        for (const Tnahrad& rule : store.ReverseRules) {
            piece =
                reference::ReplaceText(piece, rule.Pattern, rule.Replacement, ReplaceMode::Every);
        }
    }
    return work.Joined();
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
