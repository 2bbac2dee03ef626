// The machinery behind the fast transformations: a rule table compiled once into
// a few stages (one-character rules fused into character maps, the other rules
// in groups matched by one multi-pattern automaton each), and a rewriter that
// runs a whole rule table over one piece of text (whole lines) at a time.
// Internal to the engine; the public entry points are transform.h and stream.h.
//
// Why pieces of whole lines are enough: when no pattern holds a line break, no
// occurrence spans one and no rule removes one, so running every rule over each
// line in turn gives the same text as running each rule over the whole text.
// The same holds for any other ASCII byte that no pattern holds (RuleSet::Cuts),
// which lets a long line be cut too. A chance row (first occurrence only) is
// the exception that crosses pieces: it acts on the first piece where it finds
// an occurrence at its turn and is then spent, which the rewriter keeps track
// of across calls.
//
// Why it is fast: a rule runs over a piece only when its pattern occurs there.
// One automaton scan of the case-folded piece finds which patterns occur and
// where (first start, last end), and remembers the automaton's state after each
// byte. When a rule rewrites the piece, a new occurrence of a later pattern
// must overlap a replacement, so the scan resumes at each replacement from the
// remembered state before it and stops as soon as it is back in step with the
// old states behind it. Rules that find nothing cost nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store.h"

namespace roz::detail {

struct CompiledRule {
    std::string Fold;         // UpperText(Pattern); never empty
    std::string Replacement;  // as written
    std::string ReplacementFold;
    // The replacement is whole, valid UTF-8 and not empty: writing it changes
    // neither the characters around it nor their folded form.
    bool ContextFree = false;
    bool ByChance = false;  // Chance >= 2: first occurrence only, when its draw is 0
    // The search looks for the pattern's least common byte, Fold[Anchor], and
    // compares the rest around it: the first eight bytes through one masked
    // word compare (Head, HeadMask), any further bytes one by one.
    std::size_t Anchor = 0;
    std::uint64_t Head = 0;
    std::uint64_t HeadMask = 0;
};

// A group of rules matched together by one multi-pattern automaton over the
// folded text, in their table order.
class RuleGroup {
public:
    explicit RuleGroup(std::vector<CompiledRule> rules);

    const std::vector<CompiledRule>& Rules() const noexcept { return rules_; }
    std::size_t LongestPattern() const noexcept { return longest_; }

    // The automaton over the folded patterns. A group of very few rules has
    // none (each rule searches the text for itself) and neither has one too
    // large for it; every rule is then a candidate everywhere. States are numbers
    // below 2^15; Step gives the next state shifted left by one, with bit 0 set
    // when that state ends at least one pattern.
    bool HasAutomaton() const noexcept { return automaton_; }
    std::uint16_t Step(std::uint16_t state, char byte) const noexcept {
        return next_[(static_cast<std::size_t>(state) << shift_) |
                     classOf_[static_cast<unsigned char>(byte)]];
    }
    // The same through a cursor that keeps the table in registers for a loop.
    struct Walker {
        const std::uint16_t* next;
        const std::uint8_t* classOf;
        unsigned shift;
        std::uint16_t Step(std::uint16_t state, char byte) const noexcept {
            return next[(static_cast<std::size_t>(state) << shift) |
                        classOf[static_cast<unsigned char>(byte)]];
        }
    };
    Walker Walk() const noexcept { return {next_.data(), classOf_, shift_}; }
    // Length of the longest pattern prefix that the state stands for.
    std::size_t Depth(std::uint16_t state) const noexcept { return depth_[state]; }
    // The rules whose patterns end in `state`.
    const std::uint32_t* OutputsBegin(std::uint16_t state) const noexcept {
        return outRules_.data() + outBegin_[state];
    }
    const std::uint32_t* OutputsEnd(std::uint16_t state) const noexcept {
        return outRules_.data() + outBegin_[state + 1u];
    }

private:
    void BuildAutomaton();

    std::vector<CompiledRule> rules_;
    std::size_t longest_ = 0;

    // Dense transition table over byte classes: every byte that occurs in a
    // pattern has a class of its own, all others share class 0. Rows are
    // padded to a power of two so that a state's row is state << shift_.
    std::uint8_t classOf_[256] = {};
    unsigned shift_ = 0;
    std::vector<std::uint16_t> next_;
    std::vector<std::uint16_t> depth_;
    std::vector<std::uint32_t> outBegin_;
    std::vector<std::uint32_t> outRules_;
    bool automaton_ = false;
};

// Rules that each replace one character by a non-empty string, run one after
// another, fused into one map from character to string: running them in turn
// over a text equals replacing every character by its image in one pass,
//   {"v" -> "w", "w" -> "W"} maps v and V to "W", w to "W" and W to "W",
// because such a rule sees one character at a time and its replacement (whole
// UTF-8) never changes how the characters around it are read.
class CharMap {
public:
    explicit CharMap(const std::vector<CompiledRule>& rules);

    // At most this many output bytes per input byte.
    std::size_t Growth() const noexcept { return growth_; }
    // Writes the image of text[0, n) to `out`, and with kFold its folded form
    // (UpperText) to `fold`; each must hold n * Growth() + 16 bytes. Returns
    // the number of bytes of the image.
    template <bool kFold>
    std::size_t Apply(const char* text, std::size_t n, char* out, char* fold) const noexcept;

private:
    // The image of one character and its folded form, when it has at most 15
    // bytes (Size < 16); the others are kept in images_, found through Long.
    struct Short {
        char Bytes[15];
        std::uint8_t Size;
        char Fold[16];
    };
    static constexpr std::uint8_t kLong = 0xFF;

    void Set(std::string_view c, std::string_view image);
    std::string_view LongImage(std::string_view c) const noexcept;

    Short single_[256] = {};      // by byte: ASCII characters, and any other byte as itself
    std::vector<Short> twoByte_;  // all 2^11 two-byte characters, by code point
    // Characters of three or four bytes, and images too long for a Short.
    struct Long {
        std::uint32_t Key;  // the character's bytes
        std::uint32_t Offset;
        std::uint32_t Size;
    };
    std::vector<Long> long_;    // sorted by Key
    std::vector<char> images_;  // each padded to a multiple of 16 bytes
    bool longer_[256] = {};     // lead bytes of mapped 3- and 4-byte characters
    // The ASCII characters that the map changes, with bit 5 set, when there
    // are few (asciiCount_ counts them all).
    static constexpr std::size_t kAsciiSeen = 8;
    char asciiMapped_[kAsciiSeen] = {};
    std::size_t asciiCount_ = 0;
    std::size_t growth_ = 1;
};

// A rule table compiled for rewriting: a sequence of stages, each a CharMap or
// a RuleGroup. Rules keep their table order, except that a one-character rule
// moves back past rules it commutes with, to join an earlier CharMap: that
// leaves fewer, larger stages and keeps dense one-character rules out of the
// automaton. Slots with an empty pattern are dropped (they change no text) but
// still count for the chance draws. The reverse direction ignores Chance:
// every rule then replaces every occurrence.
class RuleSet {
public:
    enum class ChanceRows { Apply, Ignore };

    RuleSet(const RuleTable& table, ChanceRows chance);

    // The compiled table for `table`, reused while the table's content is unchanged.
    static std::shared_ptr<const RuleSet> For(const RuleTable& table, ChanceRows chance);

    // Chance of every slot that draws (Chance >= 2), in table order, with the
    // number of its rule for Rewriter::Disable, or -1 for a slot without a pattern.
    struct Draw {
        std::uint8_t Chance;
        std::int32_t Rule;
    };
    const std::vector<Draw>& Draws() const noexcept { return draws_; }
    // True for an ASCII byte that no pattern holds (ignoring case): no
    // occurrence can span it and no rule removes it, so the text before it
    // and the text after it can be rewritten one after the other. A line
    // break is one, unless a pattern holds it.
    bool Cuts(char byte) const noexcept { return cuts_[static_cast<unsigned char>(byte)]; }

    struct Stage {
        std::unique_ptr<const CharMap> Map;
        std::unique_ptr<const RuleGroup> Group;
    };
    const std::vector<Stage>& Stages() const noexcept { return stages_; }
    // Where a chance rule sits: its group and its index within that group.
    struct Place {
        std::uint32_t Group;  // counting the RuleGroup stages only
        std::uint32_t Index;
    };
    Place PlaceOf(std::size_t rule) const noexcept { return places_[rule]; }
    // False when some group goes without an automaton.
    bool HasAutomaton() const noexcept;

    bool Equals(const RuleTable& table, ChanceRows chance) const;

private:
    std::vector<Tnahrad> source_;
    ChanceRows chance_;
    std::vector<Draw> draws_;
    bool cuts_[256] = {};
    std::vector<Stage> stages_;
    std::vector<Place> places_;
};

// Runs the rules of one RuleGroup over pieces of text, one piece after
// another, as if each rule ran over the concatenation of all pieces. Chance
// rules that did not fire must be switched off with Disable before the first
// piece; a fired chance rule is spent after its first replacement, in
// whichever piece. Buffers are kept between pieces, so a run allocates only
// when a piece is longer than every piece before it.
class GroupRewriter {
public:
    explicit GroupRewriter(const RuleGroup& group);

    void Disable(std::size_t rule) { active_[rule] = 0; }

    // Appends the rewritten piece to `out`. With `lower` the piece is first
    // lower-cased; with a `map`, the map's image of the piece is rewritten.
    void Rewrite(std::string_view piece, bool lower, const CharMap* map, std::string& out);

private:
    void Load(std::string_view piece, bool lower, const CharMap* map);
    void ScanAll(std::size_t first);
    void Rescan(std::size_t rule, std::size_t first);
    void Found(std::uint16_t state, std::size_t end, std::size_t first);
    void FindMatches(const CompiledRule& rule, std::size_t from, std::size_t to);
    void Apply(std::size_t rule);
    void Reserve(std::size_t size);

    const RuleGroup* set_;
    std::vector<std::uint8_t> active_;
    std::vector<std::uint64_t> pending_;  // candidate rules of the current piece
    std::vector<std::size_t> lo_;         // no occurrence of a pending rule starts before lo_
    std::vector<std::size_t> hi_;         // ... nor ends after hi_
    std::vector<std::size_t> matches_;
    // The piece, its folded form, and the automaton's step after each byte
    // (the state shifted left by one, bit 0 set where a pattern ends), all
    // kept in step as rules rewrite the piece.
    std::vector<char> text_;
    std::vector<char> fold_;
    std::vector<std::uint16_t> state_;
    std::size_t size_ = 0;
};

// Runs every stage of a RuleSet over each piece in turn.
class Rewriter {
public:
    explicit Rewriter(std::shared_ptr<const RuleSet> rules);

    const RuleSet& Set() const noexcept { return *set_; }
    // Switches off a chance rule (a Draw's Rule) for the whole run.
    void Disable(std::size_t rule);

    // Appends the rewritten piece to `out`. With `lower` the piece is first
    // lower-cased. The piece must end with a byte the rule set cuts at, or at
    // the end of the text.
    void Rewrite(std::string_view piece, bool lower, std::string& out);

private:
    std::shared_ptr<const RuleSet> set_;
    std::vector<GroupRewriter> groups_;  // one per RuleGroup stage, in stage order
    std::string buffer_[2];              // a piece between stages
    std::string lowered_;
};

}  // namespace roz::detail
