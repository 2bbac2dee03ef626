#include "engine/rewrite.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>

#include "engine/text.h"

namespace roz::detail {
namespace {

bool IsContinuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// Whole, valid UTF-8: every character is a complete sequence.
bool IsWholeUtf8(std::string_view s) noexcept {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t size = CharSize(s, i);
        if (size == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += size;
    }
    return true;
}

}  // namespace

bool IsCharStart(const char* s, std::size_t n, std::size_t p) noexcept {
    if (p == 0 || p >= n) return true;
    if (!IsContinuation(static_cast<unsigned char>(s[p]))) return true;
    // Only the nearest byte before p that is no continuation byte can begin a
    // sequence that covers p.
    for (std::size_t k = 1; k <= 3 && k <= p; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(s[p - k]))) {
            return CharSize(std::string_view(s, n), p - k) <= k;
        }
    }
    return true;
}

RuleSet::RuleSet(const RuleTable& table, ChanceRows chance)
    : source_(table.begin(), table.end()), chance_(chance) {
    for (const Tnahrad& slot : table) {
        const bool byChance = chance == ChanceRows::Apply && slot.Chance >= 2;
        if (slot.Pattern.empty()) {
            if (byChance) draws_.push_back({slot.Chance, -1});
            continue;
        }
        if (byChance) draws_.push_back({slot.Chance, static_cast<std::int32_t>(rules_.size())});
        CompiledRule rule;
        rule.Fold = UpperText(slot.Pattern);
        rule.Replacement = slot.Replacement;
        rule.ReplacementFold = UpperText(slot.Replacement);
        rule.ContextFree = !slot.Replacement.empty() && IsWholeUtf8(slot.Replacement);
        rule.ByChance = byChance;
        if (slot.Pattern.find('\n') != std::string::npos) spansLines_ = true;
        longest_ = std::max(longest_, rule.Fold.size());
        rules_.push_back(std::move(rule));
    }
    BuildAutomaton();
}

bool RuleSet::Equals(const RuleTable& table, ChanceRows chance) const {
    return chance == chance_ && std::equal(source_.begin(), source_.end(), table.begin(), table.end(),
                      [](const Tnahrad& a, const Tnahrad& b) {
                          return a.Chance == b.Chance && a.Pattern == b.Pattern &&
                                 a.Replacement == b.Replacement;
                      });
}

void RuleSet::BuildAutomaton() {
    // Byte classes: every byte that occurs in a pattern gets a class of its
    // own; all other bytes share class 0, which leads back to the root.
    bool used[256] = {};
    for (const CompiledRule& rule : rules_) {
        for (const char c : rule.Fold) used[static_cast<unsigned char>(c)] = true;
    }
    classes_ = 1;
    for (int b = 0; b < 256; ++b) {
        classOf_[b] = used[b] ? static_cast<std::uint8_t>(classes_++) : 0;
    }

    // Trie of the folded patterns.
    std::vector<std::vector<std::int32_t>> go(1, std::vector<std::int32_t>(classes_, -1));
    std::vector<std::vector<std::uint32_t>> out(1);
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        std::size_t state = 0;
        for (const char c : rules_[r].Fold) {
            const std::uint8_t cls = classOf_[static_cast<unsigned char>(c)];
            if (go[state][cls] < 0) {
                go[state][cls] = static_cast<std::int32_t>(go.size());
                go.emplace_back(classes_, -1);
                out.emplace_back();
            }
            state = static_cast<std::size_t>(go[state][cls]);
        }
        out[state].push_back(static_cast<std::uint32_t>(r));
    }
    const std::size_t states = go.size();
    if (states * classes_ * 2 > std::numeric_limits<std::uint32_t>::max()) return;

    // Failure links breadth first, completing the transitions into a DFA and
    // merging each state's outputs with those of its failure state.
    std::vector<std::size_t> fail(states, 0);
    std::deque<std::size_t> queue;
    for (std::uint32_t c = 0; c < classes_; ++c) {
        if (go[0][c] < 0) {
            go[0][c] = 0;
        } else {
            queue.push_back(static_cast<std::size_t>(go[0][c]));
        }
    }
    while (!queue.empty()) {
        const std::size_t u = queue.front();
        queue.pop_front();
        for (std::uint32_t c = 0; c < classes_; ++c) {
            const std::int32_t v = go[u][c];
            if (v < 0) {
                go[u][c] = go[fail[u]][c];
                continue;
            }
            const auto vs = static_cast<std::size_t>(v);
            fail[vs] = static_cast<std::size_t>(go[fail[u]][c]);
            out[vs].insert(out[vs].end(), out[fail[vs]].begin(), out[fail[vs]].end());
            queue.push_back(vs);
        }
    }

    next_.resize(states * classes_);
    outBegin_.assign(states + 1, 0);
    for (std::size_t s = 0; s < states; ++s) {
        outBegin_[s + 1] = outBegin_[s] + static_cast<std::uint32_t>(out[s].size());
        outRules_.insert(outRules_.end(), out[s].begin(), out[s].end());
        for (std::uint32_t c = 0; c < classes_; ++c) {
            const auto target = static_cast<std::uint32_t>(go[s][c]);
            next_[s * classes_ + c] =
                ((target * classes_) << 1) | (out[target].empty() ? 0u : 1u);
        }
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

Rewriter::Rewriter(std::shared_ptr<const RuleSet> rules) : set_(std::move(rules)) {
    const std::size_t count = set_->Rules().size();
    active_.assign(count, 1);
    pending_.assign(count / 64 + 1, 0);
    lo_.assign(count, 0);
    hi_.assign(count, 0);
}

void Rewriter::Reserve(std::size_t size) {
    if (text_.size() < size) {
        const std::size_t grown = std::max(size, text_.size() + text_.size() / 2);
        text_.resize(grown);
        fold_.resize(grown);
    }
}

void Rewriter::Load(std::string_view piece, bool lower) {
    Reserve(piece.size() + 64);
    size_ = piece.size();
    if (lower) {
        LowerInto(piece, text_.data());
    } else {
        std::memcpy(text_.data(), piece.data(), piece.size());
    }
    // The folded form of the lower-cased text is that of the text itself.
    UpperInto(piece, fold_.data());
}

// Marks every active rule from `first` on whose pattern occurs inside
// fold[begin, end) as pending and widens its bounds.
void Rewriter::ScanWindow(std::size_t begin, std::size_t end, std::size_t first) {
    set_->Scan(fold_.data(), begin, end, [&](std::size_t rule, std::size_t start, std::size_t stop) {
        if (rule < first || active_[rule] == 0) return;
        std::uint64_t& word = pending_[rule >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (rule & 63);
        if ((word & bit) == 0) {
            word |= bit;
            lo_[rule] = start;
            hi_[rule] = stop;
        } else {
            lo_[rule] = std::min(lo_[rule], start);
            hi_[rule] = std::max(hi_[rule], stop);
        }
    });
}

void Rewriter::Rewrite(std::string_view piece, bool lower, std::string& out) {
    Load(piece, lower);
    ScanWindow(0, size_, 0);
    for (std::size_t w = 0; w < pending_.size(); ++w) {
        while (pending_[w] != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(pending_[w]));
            pending_[w] &= pending_[w] - 1;
            Apply(w * 64 + bit);
        }
    }
    out.append(text_.data(), size_);
}

void Rewriter::Apply(std::size_t r) {
    if (active_[r] == 0) return;
    const CompiledRule& rule = set_->Rules()[r];
    const std::size_t len = rule.Fold.size();
    const std::size_t hi = std::min(hi_[r], size_);
    std::size_t pos = lo_[r];
    char* text = text_.data();
    char* fold = fold_.data();

    // Leftmost occurrences that cover whole characters, never overlapping.
    matches_.clear();
    const std::string_view pattern(rule.Fold);
    while (pos + len <= hi) {
        const std::size_t at = std::string_view(fold + pos, hi - pos).find(pattern);
        if (at == std::string_view::npos) break;
        const std::size_t start = pos + at;
        if (!IsCharStart(text, size_, start) || !IsCharStart(text, size_, start + len)) {
            pos = start + 1;
            continue;
        }
        matches_.push_back(start);
        pos = start + len;
        if (rule.ByChance) break;
    }
    if (matches_.empty()) return;
    if (rule.ByChance) active_[r] = 0;  // spent: its one replacement is made

    const std::size_t count = matches_.size();
    const std::size_t rlen = rule.Replacement.size();
    const char* repl = rule.Replacement.data();
    const char* replFold = rule.ReplacementFold.data();
    // Replacement k starts at matches_[k] + k * (rlen - len) once all are made.
    if (rlen == len) {
        for (const std::size_t at : matches_) {
            std::memcpy(text + at, repl, rlen);
            std::memcpy(fold + at, replFold, rlen);
        }
    } else if (rlen < len) {
        const std::size_t shrink = len - rlen;
        std::size_t write = matches_[0];
        for (std::size_t k = 0; k < count; ++k) {
            std::memcpy(text + write, repl, rlen);
            std::memcpy(fold + write, replFold, rlen);
            write += rlen;
            const std::size_t from = matches_[k] + len;
            const std::size_t to = k + 1 < count ? matches_[k + 1] : size_;
            std::memmove(text + write, text + from, to - from);
            std::memmove(fold + write, fold + from, to - from);
            write += to - from;
        }
        size_ -= shrink * count;
    } else {
        const std::size_t grow = rlen - len;
        Reserve(size_ + grow * count);
        text = text_.data();
        fold = fold_.data();
        // Back to front, so that nothing is overwritten before it is moved.
        std::size_t end = size_;
        for (std::size_t k = count; k-- > 0;) {
            const std::size_t from = matches_[k] + len;
            const std::size_t dest = from + grow * (k + 1);
            std::memmove(text + dest, text + from, end - from);
            std::memmove(fold + dest, fold + from, end - from);
            std::memcpy(text + dest - rlen, repl, rlen);
            std::memcpy(fold + dest - rlen, replFold, rlen);
            end = matches_[k];
        }
        size_ += grow * count;
    }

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
        ScanWindow(0, size_, r + 1);
        return;
    }
    // A new occurrence of a later pattern overlaps one of the replacements.
    const std::size_t reach = set_->LongestPattern() - 1;
    std::size_t windowBegin = 0;
    std::size_t windowEnd = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t start = rlen >= len ? matches_[k] + k * (rlen - len)
                                              : matches_[k] - k * (len - rlen);
        const std::size_t begin = start > reach ? start - reach : 0;
        const std::size_t end = std::min(size_, start + rlen + reach);
        if (k > 0 && begin <= windowEnd) {
            windowEnd = end;
            continue;
        }
        if (k > 0) ScanWindow(windowBegin, windowEnd, r + 1);
        windowBegin = begin;
        windowEnd = end;
    }
    ScanWindow(windowBegin, windowEnd, r + 1);
}

}  // namespace roz::detail
