// The machinery behind the fast transformations: a rule table compiled once into
// one multi-pattern automaton, and a rewriter that runs a whole rule table over
// one piece of text (whole lines) at a time. Internal to the engine; the public
// entry points are transform.h and stream.h.
//
// Why pieces of whole lines are enough: when no pattern holds a line break, no
// occurrence spans one and no rule removes one, so running every rule over each
// line in turn gives the same text as running each rule over the whole text.
// A chance row (first occurrence only) is the exception that crosses lines: it
// acts on the first line where it finds an occurrence at its turn and is then
// spent, which the rewriter keeps track of across calls.
//
// Why it is fast: a rule runs over a piece only when its pattern occurs there.
// One automaton scan of the case-folded piece finds which patterns occur and
// where (first start, last end). When a rule rewrites the piece, only the
// windows around its replacements are scanned again, since a new occurrence of a
// later pattern must overlap a replacement. Rules that find nothing cost nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store.h"

namespace roz::detail {

// True when byte `p` of s[0, n) starts a character (p == n counts as a start):
// a byte that continues a valid UTF-8 sequence begun at most three bytes before
// does not. Only the bytes s[p-3, p+3) are looked at.
bool IsCharStart(const char* s, std::size_t n, std::size_t p) noexcept;

struct CompiledRule {
    std::string Fold;         // UpperText(Pattern); never empty
    std::string Replacement;  // as written
    std::string ReplacementFold;
    // The replacement is whole, valid UTF-8 and not empty: writing it changes
    // neither the characters around it nor their folded form.
    bool ContextFree = false;
    bool ByChance = false;  // Chance >= 2: first occurrence only, when its draw is 0
};

// A rule table compiled for matching. Slots with an empty pattern are dropped
// (they change no text) but still count for the chance draws. The reverse
// direction ignores Chance: every rule then replaces every occurrence.
class RuleSet {
public:
    enum class ChanceRows { Apply, Ignore };

    RuleSet(const RuleTable& table, ChanceRows chance);

    // The compiled table for `table`, reused while the table's content is unchanged.
    static std::shared_ptr<const RuleSet> For(const RuleTable& table, ChanceRows chance);

    const std::vector<CompiledRule>& Rules() const noexcept { return rules_; }
    // Chance of every slot that draws (Chance >= 2), in table order, with the
    // index of its compiled rule, or -1 for a slot without a pattern.
    struct Draw {
        std::uint8_t Chance;
        std::int32_t Rule;
    };
    const std::vector<Draw>& Draws() const noexcept { return draws_; }
    // Some pattern holds a line break: the text must then be rewritten whole.
    bool SpansLines() const noexcept { return spansLines_; }
    std::size_t LongestPattern() const noexcept { return longest_; }

    // Calls found(rule, start, end) for every occurrence of every pattern that
    // lies inside fold[begin, end) (byte matches, whole characters or not).
    template <typename Found>
    void Scan(const char* fold, std::size_t begin, std::size_t end, Found&& found) const;

    bool Equals(const RuleTable& table, ChanceRows chance) const;

private:
    void BuildAutomaton();

    std::vector<Tnahrad> source_;
    ChanceRows chance_;
    std::vector<CompiledRule> rules_;
    std::vector<Draw> draws_;
    bool spansLines_ = false;
    std::size_t longest_ = 0;

    // Dense automaton over byte classes. An entry of next_ is the target state's
    // row offset (state * classes) shifted left by one, with bit 0 set when the
    // target ends at least one pattern; outputs of state s are
    // outRules_[outBegin_[s] .. outBegin_[s + 1]).
    std::uint32_t classes_ = 1;
    std::uint8_t classOf_[256] = {};
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> outBegin_;
    std::vector<std::uint32_t> outRules_;
    bool automaton_ = false;  // false: every rule is a candidate everywhere
};

template <typename Found>
void RuleSet::Scan(const char* fold, std::size_t begin, std::size_t end, Found&& found) const {
    if (!automaton_) {
        for (std::size_t r = 0; r < rules_.size(); ++r) {
            if (rules_[r].Fold.size() <= end - begin) found(r, begin, end);
        }
        return;
    }
    const std::uint32_t* next = next_.data();
    std::uint32_t row = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t t = next[row + classOf_[static_cast<unsigned char>(fold[i])]];
        row = t >> 1;
        if (t & 1u) {
            const std::uint32_t state = row / classes_;
            for (std::uint32_t k = outBegin_[state]; k < outBegin_[state + 1]; ++k) {
                const std::uint32_t r = outRules_[k];
                found(r, i + 1 - rules_[r].Fold.size(), i + 1);
            }
        }
    }
}

// Runs the rules of one RuleSet over pieces of text, one piece after another,
// as if each rule ran over the concatenation of all pieces. Chance rules that
// did not fire must be switched off with Disable before the first piece; a
// fired chance rule is spent after its first replacement, in whichever piece.
// Buffers are kept between pieces, so a run allocates only when a piece is
// longer than every piece before it.
class Rewriter {
public:
    explicit Rewriter(std::shared_ptr<const RuleSet> rules);

    const RuleSet& Set() const noexcept { return *set_; }
    void Disable(std::size_t rule) { active_[rule] = 0; }

    // Appends the rewritten piece to `out`. With `lower` the piece is first
    // lower-cased. The piece must end where a line ends, or at the end of the
    // text, unless the rule set spans lines and this is the whole text.
    void Rewrite(std::string_view piece, bool lower, std::string& out);

private:
    void Load(std::string_view piece, bool lower);
    void ScanWindow(std::size_t begin, std::size_t end, std::size_t first);
    void Apply(std::size_t rule);
    void Reserve(std::size_t size);

    std::shared_ptr<const RuleSet> set_;
    std::vector<std::uint8_t> active_;
    std::vector<std::uint64_t> pending_;  // candidate rules of the current piece
    std::vector<std::size_t> lo_;         // no occurrence of a pending rule starts before lo_
    std::vector<std::size_t> hi_;         // ... nor ends after hi_
    std::vector<std::size_t> matches_;
    std::vector<char> text_;
    std::vector<char> fold_;
    std::size_t size_ = 0;
};

}  // namespace roz::detail
