#include "engine/rewrite.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "engine/text.h"
#include "engine/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace roz::detail {
namespace {

// Whole, valid UTF-8: every character is a complete sequence.
bool IsWholeUtf8(std::string_view s) noexcept {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t size = CharSize(s, i);
        if (size == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += size;
    }
    return true;
}

// How common a byte of folded text is, roughly, in Czech prose: the search
// anchors each pattern at its least common byte.
constexpr int Commonness(unsigned char b) {
    constexpr const char* kLetters = "EAOINTSRVLKUDPMCZYHJB";  // most common first
    if (b == ' ') return 100;
    if (b >= 0xC3 && b <= 0xC5) return 90;  // lead byte of most Czech accented letters
    if (b >= 0x80) return 20;
    for (int i = 0; kLetters[i] != 0; ++i) {
        if (kLetters[i] == b) return 89 - 2 * i;
    }
    if (b >= 'A' && b <= 'Z') return 10;
    if (b >= '0' && b <= '9') return 25;
    if (b == ',' || b == '.' || b == '\n') return 40;
    return 15;
}

// IsCharStart with its common case, a byte that continues nothing, in line.
inline bool StartsChar(const char* s, std::size_t n, std::size_t p) noexcept {
    return p >= n || !utf8::IsContinuation(static_cast<unsigned char>(s[p])) ||
           IsCharStart(s, n, p);
}

std::uint64_t Load8(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// memmove for the short stretches between replacements: every byte is loaded
// before any is stored, so the two ranges may overlap either way.
inline void Move(char* dst, const char* src, std::size_t n) noexcept {
    if (n > 32) {
        std::memmove(dst, src, n);
    } else if (n >= 16) {
        std::uint64_t a[2];
        std::uint64_t b[2];
        std::memcpy(a, src, 16);
        std::memcpy(b, src + n - 16, 16);
        std::memcpy(dst, a, 16);
        std::memcpy(dst + n - 16, b, 16);
    } else if (n >= 8) {
        const std::uint64_t a = Load8(src);
        const std::uint64_t b = Load8(src + n - 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a;
        std::uint32_t b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0) {
        const char a = src[0];
        const char b = src[n / 2];
        const char c = src[n - 1];
        dst[0] = a;
        dst[n / 2] = b;
        dst[n - 1] = c;
    }
}

}  // namespace

RuleGroup::RuleGroup(std::vector<CompiledRule> rules) : rules_(std::move(rules)) {
    for (const CompiledRule& rule : rules_) longest_ = std::max(longest_, rule.Fold.size());
    BuildAutomaton();
}

namespace {

// Groups of at most this many rules go without an automaton.
constexpr std::size_t kDirectSearch = 4;

CompiledRule Compile(const Tnahrad& slot, bool byChance) {
    CompiledRule rule;
    rule.Fold = UpperText(slot.Pattern);
    rule.Replacement = slot.Replacement;
    rule.ReplacementFold = UpperText(slot.Replacement);
    rule.ContextFree = !slot.Replacement.empty() && IsWholeUtf8(slot.Replacement);
    rule.ByChance = byChance;
    for (std::size_t i = 1; i < rule.Fold.size(); ++i) {
        const auto b = static_cast<unsigned char>(rule.Fold[i]);
        if (Commonness(b) < Commonness(static_cast<unsigned char>(rule.Fold[rule.Anchor]))) {
            rule.Anchor = i;
        }
    }
    const std::size_t head = std::min<std::size_t>(8, rule.Fold.size());
    std::memcpy(&rule.Head, rule.Fold.data(), head);
    rule.HeadMask = head == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * head)) - 1;
    return rule;
}

// A rule that a CharMap can take: one whole character replaced, every time,
// by whole UTF-8.
bool IsCharRule(const CompiledRule& rule) {
    return rule.ContextFree && !rule.ByChance && IsWholeUtf8(rule.Fold) &&
           CharSize(rule.Fold, 0) == rule.Fold.size();
}

// Some character of `chars` (folded) occurs in `text` (folded). Compares
// bytes, which can only find more than whole characters would: safe here.
bool SharesChar(std::string_view chars, std::string_view text) {
    for (std::size_t i = 0; i < chars.size();) {
        const std::size_t size = CharSize(chars, i);
        if (text.find(chars.substr(i, size)) != std::string_view::npos) return true;
        i += size;
    }
    return false;
}

// Running the character rule `c` before `rule` gives what running it after
// does, for every text: `rule` writes whole UTF-8, `c` touches no character of
// its pattern or replacement, and `c` writes no character of its pattern. Then
// `rule` finds the same occurrences either way (so a chance rule also finds
// the same first one), and `c` the same characters.
bool Commutes(const CompiledRule& c, const CompiledRule& rule) {
    return rule.ContextFree && !SharesChar(c.Fold, rule.Fold) &&
           !SharesChar(c.Fold, rule.ReplacementFold) && !SharesChar(c.ReplacementFold, rule.Fold);
}

}  // namespace

RuleSet::RuleSet(const RuleTable& table, ChanceRows chance)
    : source_(table.begin(), table.end()), chance_(chance) {
    // Stages as lists of compiled rules first, with each rule's number.
    struct Pending {
        bool Map;
        std::vector<CompiledRule> Rules;
        std::vector<std::size_t> Numbers;
    };
    std::vector<Pending> pending;
    std::size_t number = 0;
    bool uncut[128] = {};  // ASCII bytes that some pattern holds
    for (const Tnahrad& slot : table) {
        const bool byChance = chance == ChanceRows::Apply && slot.Chance >= 2;
        if (slot.Pattern.empty()) {
            if (byChance) draws_.push_back({slot.Chance, -1});
            continue;
        }
        if (byChance) draws_.push_back({slot.Chance, static_cast<std::int32_t>(number)});
        CompiledRule rule = Compile(slot, byChance);
        for (const char c : rule.Fold) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80) continue;
            uncut[b] = true;
            if (b >= 'A' && b <= 'Z') uncut[b - 'A' + 'a'] = true;  // its small letter folds to it
        }
        // A character rule joins the earliest map it can move back to, past
        // stages whose every rule it commutes with. With no map in reach it
        // stays in the group before it: a map of its own would make the rules
        // after it a second group, and a group's scan costs more than the
        // rule. Any other rule joins the last group.
        std::size_t target = pending.size();
        if (IsCharRule(rule)) {
            if (pending.empty()) pending.push_back({true, {}, {}});
            for (std::size_t i = pending.size(); i-- > 0;) {
                if (pending[i].Map) target = i;
                const auto& rules = pending[i].Rules;
                if (!std::all_of(rules.begin(), rules.end(),
                                 [&](const CompiledRule& r) { return Commutes(rule, r); }))
                    break;
            }
        }
        if (target == pending.size()) {
            if (pending.empty() || pending.back().Map) pending.push_back({false, {}, {}});
            target = pending.size() - 1;
        }
        pending[target].Rules.push_back(std::move(rule));
        pending[target].Numbers.push_back(number++);
    }
    for (std::size_t b = 0; b < 128; ++b) cuts_[b] = !uncut[b];
    places_.resize(number);
    std::uint32_t groups = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        for (std::size_t k = 0; k < pending[i].Numbers.size(); ++k) {
            places_[pending[i].Numbers[k]] = {groups, static_cast<std::uint32_t>(k)};
        }
        if (!pending[i].Map) ++groups;
        Stage stage;
        if (pending[i].Map) {
            stage.Map = std::make_unique<const CharMap>(pending[i].Rules);
        } else {
            stage.Group = std::make_unique<const RuleGroup>(std::move(pending[i].Rules));
        }
        stages_.push_back(std::move(stage));
    }
}

bool RuleSet::HasAutomaton() const noexcept {
    return std::all_of(stages_.begin(), stages_.end(),
                       [](const Stage& s) { return !s.Group || s.Group->HasAutomaton(); });
}

namespace {

std::uint32_t CharKey(std::string_view c) noexcept {
    std::uint32_t key = 0;
    std::memcpy(&key, c.data(), std::min<std::size_t>(c.size(), 4));
    return key;
}

std::size_t TwoByteIndex(unsigned char lead, unsigned char next) noexcept {
    return ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
}

}  // namespace

CharMap::CharMap(const std::vector<CompiledRule>& rules) : twoByte_(2048) {
    // Every character its own image.
    for (unsigned b = 0; b < 256; ++b) {
        single_[b].Bytes[0] = static_cast<char>(b);
        single_[b].Size = 1;
        single_[b].Fold[0] = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    }
    for (std::size_t k = 0; k < twoByte_.size(); ++k) {
        const char c[2] = {static_cast<char>(0xC0 | (k >> 6)),
                           static_cast<char>(0x80 | (k & 0x3F))};
        std::memcpy(twoByte_[k].Bytes, c, 2);
        twoByte_[k].Size = 2;
        UpperInto(std::string_view(c, 2), twoByte_[k].Fold);
    }
    // Every character that some rule matches: the capital of its pattern and
    // that capital's small letter. Its image: the rules run over it alone.
    std::vector<std::string> domain;
    for (const CompiledRule& rule : rules) {
        domain.push_back(rule.Fold);
        domain.push_back(LowerText(rule.Fold));
    }
    std::sort(domain.begin(), domain.end());
    domain.erase(std::unique(domain.begin(), domain.end()), domain.end());
    for (const std::string& c : domain) {
        std::string image = c;
        for (const CompiledRule& rule : rules)
            image = ReplaceText(image, rule.Fold, rule.Replacement);
        if (image != c) Set(c, image);
    }
    std::sort(long_.begin(), long_.end(),
              [](const Long& a, const Long& b) { return a.Key < b.Key; });
}

void CharMap::Set(std::string_view c, std::string_view image) {
    growth_ = std::max(growth_, (image.size() + c.size() - 1) / c.size());
    const auto lead = static_cast<unsigned char>(c[0]);
    Short* entry = c.size() == 1   ? &single_[lead]
                   : c.size() == 2 ? &twoByte_[TwoByteIndex(lead, static_cast<unsigned char>(c[1]))]
                                   : nullptr;
    if (c.size() == 1 && lead < 0x80) {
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
        UpperInto(image, entry->Fold);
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

template <bool kFold>
std::size_t CharMap::Apply(const char* text, std::size_t n, char* out,
                           [[maybe_unused]] char* fold) const noexcept {
    char* w = out;
    const std::string_view whole(text, n);
    auto copyLong = [&](std::string_view image) {
        for (std::size_t k = 0; k < image.size(); k += 16) std::memcpy(w + k, image.data() + k, 16);
        if constexpr (kFold) UpperInto(image, fold + (w - out));
        w += image.size();
    };
    // Writes a Short image whole (sixteen bytes; the buffers have slack) or a long one.
    auto write = [&](const Short& entry, std::size_t i, std::size_t size) {
        if (entry.Size != kLong) {
            std::memcpy(w, entry.Bytes, 16);
            if constexpr (kFold) std::memcpy(fold + (w - out), entry.Fold, 16);
            w += entry.Size;
            return;
        }
        copyLong(LongImage(whole.substr(i, size)));
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i needles[kAsciiSeen];
    for (std::size_t k = 0; k < kAsciiSeen; ++k) needles[k] = _mm_set1_epi8(asciiMapped_[k]);
#endif
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen bytes at a time up to the next byte that may need more than
        // copying (and capitals for the folded form): one that is not ASCII or
        // one of the mapped ASCII characters, or a byte that differs from one
        // of those in bit 5 only (with more of those than kAsciiSeen, every
        // character goes one by one).
        if (asciiCount_ <= kAsciiSeen) {
            const __m128i bit5 = _mm_set1_epi8(0x20);
            while (i + 16 <= n) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
                const __m128i folded = _mm_or_si128(block, bit5);
                __m128i hit = _mm_setzero_si128();
                for (std::size_t k = 0; k < asciiCount_; ++k)
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(folded, needles[k]));
                const int mask = _mm_movemask_epi8(_mm_or_si128(block, hit));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), block);
                if constexpr (kFold) {
                    // Bytes from 0x80 up compare as negative: only a-z are small letters.
                    const __m128i small =
                        _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('a' - 1)),
                                      _mm_cmplt_epi8(block, _mm_set1_epi8('z' + 1)));
                    const __m128i capital =
                        _mm_sub_epi8(block, _mm_and_si128(small, _mm_set1_epi8(0x20)));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(fold + (w - out)), capital);
                }
                if (mask == 0) {
                    i += 16;
                    w += 16;
                    continue;
                }
                const auto skip =
                    static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                i += skip;
                w += skip;
                break;
            }
        }
#endif
        if (i == n) break;
        // One character: ASCII, two bytes, longer or invalid.
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            write(single_[b], i, 1);
            ++i;
            continue;
        }
        if (utf8::kLead2.Holds(b) && i + 1 < n &&
            utf8::IsContinuation(static_cast<unsigned char>(text[i + 1]))) {
            write(twoByte_[TwoByteIndex(b, static_cast<unsigned char>(text[i + 1]))], i, 2);
            i += 2;
            continue;
        }
        const std::size_t size = CharSize(whole, i);
        if (size == 1) {
            write(single_[b], i, 1);
        } else if (size == 2) {
            write(twoByte_[TwoByteIndex(b, static_cast<unsigned char>(text[i + 1]))], i, 2);
        } else {
            const std::string_view image =
                longer_[b] ? LongImage(whole.substr(i, size)) : std::string_view();
            if (!image.empty()) {
                copyLong(image);
            } else {
                // Unchanged, and without case: copied as it is, byte by byte
                // (the text has no slack to copy sixteen at a time).
                for (std::size_t k = 0; k < size; ++k) {
                    if constexpr (kFold) fold[w - out] = text[i + k];
                    *w++ = text[i + k];
                }
            }
        }
        i += size;
    }
    return static_cast<std::size_t>(w - out);
}

template std::size_t CharMap::Apply<true>(const char*, std::size_t, char*, char*) const noexcept;
template std::size_t CharMap::Apply<false>(const char*, std::size_t, char*, char*) const noexcept;

Rewriter::Rewriter(std::shared_ptr<const RuleSet> rules) : set_(std::move(rules)) {
    for (const RuleSet::Stage& stage : set_->Stages()) {
        if (stage.Group) groups_.emplace_back(*stage.Group);
    }
}

void Rewriter::Disable(std::size_t rule) {
    const RuleSet::Place place = set_->PlaceOf(rule);
    groups_[place.Group].Disable(place.Index);
}

void Rewriter::Rewrite(std::string_view piece, bool lower, std::string& out) {
    const auto& stages = set_->Stages();
    std::string_view current = piece;
    if (lower && (stages.empty() || stages[0].Map)) {
        lowered_.resize(piece.size());
        LowerInto(piece, lowered_.data());
        current = lowered_;
        lower = false;
    }
    if (stages.empty()) {
        out.append(current);
        return;
    }
    std::size_t group = 0;
    std::size_t next = 0;  // the buffer the next stage writes to
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const CharMap* map = stages[i].Map.get();
        std::string& buffer = buffer_[next];
        if (map != nullptr && i + 1 == stages.size()) {
            const std::size_t room = current.size() * map->Growth() + 16;
            if (buffer.size() < room) buffer.resize(std::max(room, buffer.size() * 3 / 2));
            out.append(buffer.data(),
                       map->Apply<false>(current.data(), current.size(), buffer.data(), nullptr));
            return;
        }
        // A map runs as the group after it loads the piece.
        if (map != nullptr) ++i;
        const bool last = i + 1 == stages.size();
        std::string& target = last ? out : buffer;
        if (!last) target.clear();
        groups_[group++].Rewrite(current, lower, map, target);
        lower = false;
        current = buffer;
        next ^= 1;
    }
}

bool RuleSet::Equals(const RuleTable& table, ChanceRows chance) const {
    return chance == chance_ && std::equal(source_.begin(), source_.end(), table.begin(),
                                           table.end(), [](const Tnahrad& a, const Tnahrad& b) {
                                               return a.Chance == b.Chance &&
                                                      a.Pattern == b.Pattern &&
                                                      a.Replacement == b.Replacement;
                                           });
}

void RuleGroup::BuildAutomaton() {
    // A few rules search faster by themselves, sixteen bytes at a time.
    if (rules_.size() <= kDirectSearch) return;
    bool used[256] = {};
    for (const CompiledRule& rule : rules_) {
        for (const char c : rule.Fold) used[static_cast<unsigned char>(c)] = true;
    }
    std::uint32_t classes = 1;
    for (int b = 0; b < 256; ++b) {
        classOf_[b] = used[b] ? static_cast<std::uint8_t>(classes++) : 0;
    }
    shift_ = 0;
    while ((1u << shift_) < classes) ++shift_;
    const std::size_t width = std::size_t{1} << shift_;

    // Trie of the folded patterns, built in the transition table itself:
    // kNone marks a transition still missing.
    constexpr std::size_t kMaxStates = 1u << 15;
    constexpr std::uint16_t kNone = 0xFFFF;
    std::size_t bound = 1;  // states the trie can need
    for (const CompiledRule& rule : rules_) bound += rule.Fold.size();
    bound = std::min(bound, kMaxStates);
    std::vector<std::uint16_t>& go = next_;
    go.reserve(bound * width);
    go.assign(width, kNone);
    std::vector<std::vector<std::uint32_t>> out(1);
    out.reserve(bound);
    std::vector<std::uint16_t> depth(1, 0);
    depth.reserve(bound);
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        std::size_t state = 0;
        for (const char c : rules_[r].Fold) {
            const std::size_t slot = (state << shift_) | classOf_[static_cast<unsigned char>(c)];
            if (go[slot] == kNone) {
                if (out.size() == kMaxStates) {  // too large: no automaton
                    next_ = {};
                    return;
                }
                go[slot] = static_cast<std::uint16_t>(out.size());
                go.resize(go.size() + width, kNone);
                out.emplace_back();
                depth.push_back(static_cast<std::uint16_t>(depth[state] + 1));
            }
            state = go[slot];
        }
        out[state].push_back(static_cast<std::uint32_t>(r));
    }
    const std::size_t states = out.size();
    if (longest_ > 0xFFFF) {
        next_ = {};
        return;
    }

    // Failure links breadth first, completing the transitions into a DFA and
    // merging each state's outputs with those of its failure state (whose
    // row is complete by then: it is nearer the root).
    std::vector<std::uint16_t> fail(states, 0);
    std::vector<std::uint16_t> queue;
    queue.reserve(states);
    for (std::size_t c = 0; c < width; ++c) {
        if (go[c] == kNone) {
            go[c] = 0;
        } else {
            queue.push_back(go[c]);
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::size_t u = queue[head];
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t slot = (u << shift_) | c;
            const std::uint16_t viaFail = go[(std::size_t{fail[u]} << shift_) | c];
            if (go[slot] == kNone) {
                go[slot] = viaFail;
                continue;
            }
            const std::uint16_t v = go[slot];
            fail[v] = viaFail;
            out[v].insert(out[v].end(), out[viaFail].begin(), out[viaFail].end());
            queue.push_back(v);
        }
    }

    // Each transition becomes the step: the target shifted left by one, bit 0
    // set when the target ends a pattern.
    for (std::uint16_t& step : next_) {
        step = static_cast<std::uint16_t>((unsigned{step} << 1) | (out[step].empty() ? 0u : 1u));
    }
    depth_ = std::move(depth);
    outBegin_.assign(states + 1, 0);
    for (std::size_t s = 0; s < states; ++s) {
        outBegin_[s + 1] = outBegin_[s] + static_cast<std::uint32_t>(out[s].size());
        outRules_.insert(outRules_.end(), out[s].begin(), out[s].end());
    }
    automaton_ = true;
}

std::shared_ptr<const RuleSet> RuleSet::For(const RuleTable& table, ChanceRows chance) {
    // The last few tables compiled, so that alternating forward and reverse
    // runs over the same store compile nothing.
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const RuleSet>> recent;
    {
        const std::lock_guard lock(mutex);
        for (const auto& set : recent) {
            if (set->Equals(table, chance)) return set;
        }
    }
    auto set = std::make_shared<const RuleSet>(table, chance);
    const std::lock_guard lock(mutex);
    if (recent.size() >= 4) recent.erase(recent.begin());
    recent.push_back(set);
    return set;
}

GroupRewriter::GroupRewriter(const RuleGroup& group) : set_(&group) {
    const std::size_t count = set_->Rules().size();
    active_.assign(count, 1);
    pending_.assign(count / 64 + 1, 0);
    lo_.assign(count, 0);
    hi_.assign(count, 0);
}

// Every buffer keeps 64 bytes of slack beyond `size`, so that word loads near
// the end of the piece stay inside it.
void GroupRewriter::Reserve(std::size_t size) {
    size += 64;
    if (text_.size() < size) {
        const std::size_t grown = std::max(size, text_.size() + text_.size() / 2);
        text_.resize(grown);
        fold_.resize(grown);
        state_.resize(grown);
    }
}

void GroupRewriter::Load(std::string_view piece, bool lower, const CharMap* map) {
    if (map != nullptr) {
        Reserve(piece.size() * map->Growth() + 16);
        size_ = map->Apply<true>(piece.data(), piece.size(), text_.data(), fold_.data());
        return;
    }
    Reserve(piece.size());
    size_ = piece.size();
    if (lower) {
        LowerInto(piece, text_.data());
    } else {
        std::memcpy(text_.data(), piece.data(), piece.size());
    }
    // The folded form of the lower-cased text is that of the text itself.
    UpperInto(piece, fold_.data());
}

// Marks every active rule from `first` on that ends in `state` at byte `end`
// as pending and widens its bounds.
void GroupRewriter::Found(std::uint16_t state, std::size_t end, std::size_t first) {
    const auto& rules = set_->Rules();
    for (const std::uint32_t* it = set_->OutputsBegin(state); it != set_->OutputsEnd(state); ++it) {
        const std::size_t rule = *it;
        if (rule < first || active_[rule] == 0) continue;
        const std::size_t start = end - rules[rule].Fold.size();
        std::uint64_t& word = pending_[rule >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (rule & 63);
        if ((word & bit) == 0) {
            word |= bit;
            lo_[rule] = start;
            hi_[rule] = end;
        } else {
            lo_[rule] = std::min(lo_[rule], start);
            hi_[rule] = std::max(hi_[rule], end);
        }
    }
}

namespace {

// Records the automaton's step after every byte of fold[0, size), walking
// kParts parts of the text side by side (the last part takes what is left).
template <std::size_t kParts>
void WalkParts(const RuleGroup::Walker walk, const char* fold, std::uint16_t* states,
               std::size_t size, std::size_t warmUp) {
    const std::size_t part = kParts > 1 ? size / kParts : 0;
    std::uint16_t state[kParts] = {};
    for (std::size_t q = 1; q < kParts; ++q) {
        for (std::size_t j = q * part - warmUp; j < q * part; ++j)
            state[q] = static_cast<std::uint16_t>(walk.Step(state[q], fold[j]) >> 1);
    }
    for (std::size_t i = 0; i < part; ++i) {
#pragma GCC unroll 4
        for (std::size_t q = 0; q < kParts; ++q) {
            const std::uint16_t step = walk.Step(state[q], fold[i + q * part]);
            states[i + q * part] = step;
            state[q] = static_cast<std::uint16_t>(step >> 1);
        }
    }
    for (std::size_t j = kParts * part; j < size; ++j) {
        const std::uint16_t step = walk.Step(state[kParts - 1], fold[j]);
        states[j] = step;
        state[kParts - 1] = static_cast<std::uint16_t>(step >> 1);
    }
}

}  // namespace

// Scans the whole piece, recording the state after every byte.
void GroupRewriter::ScanAll(std::size_t first) {
    const RuleGroup& set = *set_;
    if (!set.HasAutomaton()) {
        for (std::size_t rule = first; rule < set.Rules().size(); ++rule) {
            if (active_[rule] == 0 || set.Rules()[rule].Fold.size() > size_) continue;
            pending_[rule >> 6] |= std::uint64_t{1} << (rule & 63);
            lo_[rule] = 0;
            hi_[rule] = size_;
        }
        return;
    }
    const char* fold = fold_.data();
    std::uint16_t* states = state_.data();
    const std::size_t size = size_;
    // Walks side by side hide the latency of each table look-up: the piece is
    // cut into equal parts, and each part after the first is entered
    // LongestPattern bytes early, from the root, which brings its walk to the
    // true state by the part's start (no state stands for more bytes).
    const std::size_t warmUp = set.LongestPattern();
    if (size >= 8 * warmUp + 128) {
        WalkParts<4>(set.Walk(), fold, states, size, warmUp);
    } else if (size >= 4 * warmUp + 64) {
        WalkParts<2>(set.Walk(), fold, states, size, warmUp);
    } else {
        WalkParts<1>(set.Walk(), fold, states, size, warmUp);
    }
    // Then every byte where a pattern ends.
    std::size_t j = 0;
#if defined(__SSE2__)
    const __m128i ends = _mm_set1_epi16(1);
    for (; j + 8 <= size; j += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states + j));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, ends), ends)));
        for (; mask != 0; mask &= mask - 1, mask &= mask - 1) {
            const std::size_t at = j + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
            Found(static_cast<std::uint16_t>(states[at] >> 1), at + 1, first);
        }
    }
#endif
    for (; j < size; ++j) {
        if (states[j] & 1u) Found(static_cast<std::uint16_t>(states[j] >> 1), j + 1, first);
    }
}

// After rule `rule` wrote its replacements (matches_, now at their new places):
// resumes the scan at each replacement from the state before it and runs on
// until the state is again the one recorded for the old text and too shallow
// to reach back into the replacement. Every occurrence that holds a byte of a
// replacement is found on the way; all others were there before.
void GroupRewriter::Rescan(std::size_t rule, std::size_t first) {
    const RuleGroup& set = *set_;
    if (!set.HasAutomaton()) {
        ScanAll(first);
        return;
    }
    const CompiledRule& compiled = set.Rules()[rule];
    const std::size_t len = compiled.Fold.size();
    const std::size_t rlen = compiled.Replacement.size();
    const std::size_t count = matches_.size();
    auto startOf = [&](std::size_t k) {
        return rlen >= len ? matches_[k] + k * (rlen - len) : matches_[k] - k * (len - rlen);
    };
    const char* fold = fold_.data();
    std::uint16_t* states = state_.data();
    std::size_t k = 0;
    while (k < count) {
        std::size_t j = startOf(k);
        std::size_t replacementEnd = j + rlen;
        std::uint16_t state = j > 0 ? static_cast<std::uint16_t>(states[j - 1] >> 1) : 0;
        const RuleGroup::Walker walk = set.Walk();
        for (; j < size_; ++j) {
            if (k + 1 < count && j == startOf(k + 1)) {
                ++k;  // the scan has reached the next replacement
                replacementEnd = j + rlen;
            }
            const std::uint16_t step = walk.Step(state, fold[j]);
            state = static_cast<std::uint16_t>(step >> 1);
            if (step & 1u) Found(state, j + 1, first);
            const bool inStep = j >= replacementEnd && states[j] == step &&
                                set.Depth(state) <= j + 1 - replacementEnd;
            states[j] = step;
            if (inStep) break;
        }
        ++k;
    }
}

void GroupRewriter::Rewrite(std::string_view piece, bool lower, const CharMap* map,
                            std::string& out) {
    Load(piece, lower, map);
    ScanAll(0);
    for (std::size_t w = 0; w < pending_.size(); ++w) {
        while (pending_[w] != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(pending_[w]));
            pending_[w] &= pending_[w] - 1;
            Apply(w * 64 + bit);
        }
    }
    out.append(text_.data(), size_);
}

// Leftmost occurrences of the rule's pattern in fold[from, to) that cover
// whole characters, never overlapping (only the first for a chance rule).
void GroupRewriter::FindMatches(const CompiledRule& rule, std::size_t from, std::size_t to) {
    matches_.clear();
    const std::size_t len = rule.Fold.size();
    if (to < from + len) return;
    const char* fold = fold_.data();
    const char* text = text_.data();
    const std::size_t anchor = rule.Anchor;
    const char anchorByte = rule.Fold[anchor];
    // Candidate starts run from `from` to `last`; the anchor sits `anchor` further on.
    const std::size_t last = to - len;
    std::size_t pos = from;
    auto matchesAt = [&](std::size_t start) {
        return (Load8(fold + start) & rule.HeadMask) == rule.Head &&
               (len <= 8 || std::memcmp(fold + start + 8, rule.Fold.data() + 8, len - 8) == 0) &&
               StartsChar(text, size_, start) && StartsChar(text, size_, start + len);
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time: every anchor byte of a block in one mask, so
    // that dense occurrences cost no call each (the buffers' slack covers the
    // last block's overhang).
    const __m128i needle = _mm_set1_epi8(anchorByte);
    const std::size_t end = last + anchor + 1;
    for (std::size_t i = from + anchor; i < end; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fold + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
        if (end - i < 16) mask &= (1u << (end - i)) - 1;
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t start = i + static_cast<std::size_t>(__builtin_ctz(mask)) - anchor;
            if (start < pos || !matchesAt(start)) continue;
            matches_.push_back(start);
            if (rule.ByChance) return;
            pos = start + len;
        }
    }
#else
    while (pos <= last) {
        const void* hit = std::memchr(fold + pos + anchor, anchorByte, last - pos + 1);
        if (hit == nullptr) break;
        const std::size_t start =
            static_cast<std::size_t>(static_cast<const char*>(hit) - fold) - anchor;
        if (!matchesAt(start)) {
            pos = start + 1;
            continue;
        }
        matches_.push_back(start);
        if (rule.ByChance) return;
        pos = start + len;
    }
#endif
}

void GroupRewriter::Apply(std::size_t r) {
    if (active_[r] == 0) return;
    const CompiledRule& rule = set_->Rules()[r];
    const std::size_t len = rule.Fold.size();
    char* text = text_.data();
    char* fold = fold_.data();
    std::uint16_t* states = state_.data();

    FindMatches(rule, lo_[r], std::min(hi_[r], size_));
    if (matches_.empty()) return;
    if (rule.ByChance) active_[r] = 0;  // spent: its one replacement is made

    // After the group's last rule nothing reads the folded text or the
    // states again: only the text itself is kept up.
    const bool last = r + 1 == set_->Rules().size();
    const std::size_t count = matches_.size();
    const std::size_t rlen = rule.Replacement.size();
    const char* repl = rule.Replacement.data();
    const char* replFold = rule.ReplacementFold.data();
    // Replacement k starts at matches_[k] + k * (rlen - len) once all are made;
    // the recorded states move with the bytes they follow.
    if (rlen == len) {
        for (const std::size_t at : matches_) {
            Move(text + at, repl, rlen);
            if (!last) Move(fold + at, replFold, rlen);
        }
    } else if (rlen < len) {
        const std::size_t shrink = len - rlen;
        std::size_t write = matches_[0];
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t from = matches_[k] + len;
            const std::size_t to = k + 1 < count ? matches_[k + 1] : size_;
            Move(text + write, repl, rlen);
            Move(text + write + rlen, text + from, to - from);
            if (!last) {
                Move(fold + write, replFold, rlen);
                Move(fold + write + rlen, fold + from, to - from);
                Move(reinterpret_cast<char*>(states + write + rlen),
                     reinterpret_cast<const char*>(states + from),
                     (to - from) * sizeof(std::uint16_t));
            }
            write += rlen + to - from;
        }
        size_ -= shrink * count;
    } else {
        const std::size_t grow = rlen - len;
        Reserve(size_ + grow * count);
        text = text_.data();
        fold = fold_.data();
        states = state_.data();
        // Back to front, so that nothing is overwritten before it is moved.
        std::size_t end = size_;
        for (std::size_t k = count; k-- > 0;) {
            const std::size_t from = matches_[k] + len;
            const std::size_t dest = from + grow * (k + 1);
            Move(text + dest, text + from, end - from);
            Move(text + dest - rlen, repl, rlen);
            if (!last) {
                Move(fold + dest, fold + from, end - from);
                Move(reinterpret_cast<char*>(states + dest),
                     reinterpret_cast<const char*>(states + from),
                     (end - from) * sizeof(std::uint16_t));
                Move(fold + dest - rlen, replFold, rlen);
            }
            end = matches_[k];
        }
        size_ += grow * count;
    }
    if (last) return;

    // Bounds of the pending rules: positions before the first replacement stay,
    // later ones move by at most the total shift in each direction.
    if (rlen != len) {
        const std::size_t first = matches_[0];
        const std::size_t shift = (rlen > len ? rlen - len : len - rlen) * count;
        for (std::size_t w = r >> 6; w < pending_.size(); ++w) {
            for (std::uint64_t bits = pending_[w]; bits != 0; bits &= bits - 1) {
                const std::size_t q = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                if (rlen > len) {
                    if (hi_[q] > first) hi_[q] += shift;
                } else if (lo_[q] >= first) {
                    lo_[q] = std::max(first, lo_[q] - std::min(lo_[q], shift));
                }
            }
        }
    }

    if (!rule.ContextFree) {
        // The replacement may join with its neighbours into other characters:
        // fold everything again and look everywhere.
        UpperInto(std::string_view(text, size_), fold);
        ScanAll(r + 1);
        return;
    }
    Rescan(r, r + 1);
}

}  // namespace roz::detail
