#include "engine/transform.h"

#include "engine/text.h"

namespace roz {

bool RandomCaseLowers(std::int32_t r, std::int32_t m) {
    if (m == 0) throw DivisionByZero();
    return (static_cast<std::int64_t>(r) + 1) % static_cast<std::int64_t>(m) == 0;
}

namespace {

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

std::string MangleText(std::string_view text, const TransformSettings& settings,
                       const VocabularyStore& store, Generator& generator) {
    generator.Reseed();
    std::string work(text);
    if (settings.ReplaceCharacters) {
        for (const Tnahrad& rule : store.ForwardRules) {
            if (rule.Chance <= 1) {
                work = ReplaceText(work, rule.Pattern, rule.Replacement, ReplaceMode::Every);
            } else if (generator.RandomBelow(rule.Chance) == 0) {
                work = ReplaceText(work, rule.Pattern, rule.Replacement, ReplaceMode::FirstOnly);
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
    std::string work = settings.CaseMode != TCaseMode::Off ? LowerText(text) : std::string(text);
    if (settings.ReplaceCharacters) {
        for (const Tnahrad& rule : store.ReverseRules) {
            work = ReplaceText(work, rule.Pattern, rule.Replacement, ReplaceMode::Every);
        }
    }
    return work;
}

}  // namespace roz
