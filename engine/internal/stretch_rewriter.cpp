// SPDX-License-Identifier: MIT
#include "engine/internal/stretch_rewriter.h"

#include <algorithm>
#include <utility>

#include "engine/text.h"

namespace roz::detail {
namespace {

// Input is taken this many bytes at a time, so that every rule's buffers stay
// small and in the cache.
constexpr std::size_t kWindow = std::size_t{64} << 10;

// The last character start of s[0, n) at or before `p` that no byte still to
// come can move: IsCharStart looks three bytes on, so p <= n - 3. s[0] is one.
std::size_t SureStart(const std::string& s, std::size_t p) {
    const std::size_t n = s.size();
    if (n < 3) return 0;
    p = std::min(p, n - 3);
    while (p > 0 && !IsCharStart(s.data(), n, p)) --p;
    return p;
}

// Text of ASCII bytes other than capitals is its own folded form, and every
// byte of it is a character: the search needs neither the folded copy nor
// the check for characters' ends. Rule by rule, the text stays so while the
// replacements written are so.
bool IsPlain(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x80 && (b < 'A' || b > 'Z');
    });
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

StretchRewriter::StretchRewriter(const RuleSet* rules, PieceRewriter* rewriter, bool lower)
    : rewriter_(rewriter) {
    if (lower) stages_.emplace_back().Type = Stage::Kind::Lower;
    if (rules != nullptr) {
        std::uint32_t group = 0;
        for (const RuleSet::Stage& stage : rules->Stages()) {
            if (stage.Map) {
                Stage& map = stages_.emplace_back();
                map.Type = Stage::Kind::Map;
                map.Map = stage.Map.get();
                continue;
            }
            const auto& list = stage.Group->Rules();
            for (std::uint32_t k = 0; k < list.size(); ++k) {
                Stage& rule = stages_.emplace_back();
                rule.Type = Stage::Kind::Rule;
                rule.Rule = &list[k];
                rule.Place = {group, k};
                rule.Ascii = IsAscii(list[k].Fold);
                rule.Writes = !IsPlain(list[k].Replacement);
            }
            ++group;
        }
    }
    // What is handed on ends where a character does.
    stages_.emplace_back().Type = Stage::Kind::Whole;
}

void StretchRewriter::Feed(std::string_view text, std::string& out) {
    while (!text.empty()) {
        const std::size_t n = std::min(text.size(), kWindow);
        Pass(text.substr(0, n), false, out);
        text.remove_prefix(n);
    }
}

void StretchRewriter::Finish(std::string& out) { Pass({}, true, out); }

void StretchRewriter::Pass(std::string_view text, bool last, std::string& out) {
    std::size_t next = 0;
    bool plain = IsPlain(text);
    Stage* before = nullptr;
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        Stage& stage = stages_[i];
        if (stage.Held.empty()) stage.Plain = true;
        stage.Plain = stage.Plain && plain;
        stage.Held.append(text);
        if (before != nullptr) before->Held.erase(0, std::exchange(before->Drop, 0));
        std::string& to = i + 1 == stages_.size() ? out : buffer_[next];
        if (&to != &out) to.clear();
        plain = Step(stage, last, to, text);
        before = &stage;
        next ^= 1;
    }
}

bool StretchRewriter::Step(Stage& stage, bool last, std::string& out, std::string_view& text) {
    std::string& held = stage.Held;
    if (stage.Type == Stage::Kind::Rule) {
        const bool plain = stage.Plain;
        text = Replace(stage, last, out);
        // Bytes passed on straight from Held are as plain as it is.
        return plain && (!stage.Writes || text.data() != out.data());
    }
    const bool plain = stage.Plain;
    // A character stage: every complete character at once.
    const std::size_t end = last ? held.size() : SureStart(held, held.size());
    const std::size_t base = out.size();
    switch (stage.Type) {
        case Stage::Kind::Lower:
            out.resize(base + end);
            LowerInto(std::string_view(held).substr(0, end), out.data() + base);
            break;
        case Stage::Kind::Map:
            out.resize(base + end * stage.Map->Growth() + CharMap::kSlack);
            out.resize(base + stage.Map->Apply(held.data(), end, out.data() + base));
            break;
        default:
            out.append(held, 0, end);
            break;
    }
    const bool image =
        stage.Type == Stage::Kind::Map ? IsPlain(std::string_view(out).substr(base)) : plain;
    held.erase(0, end);
    text = out;
    return image;
}

// One rule over what it holds: the occurrences that lie wholly within the
// sure characters are replaced; the text after the last one is passed on up
// to where an occurrence could still begin.
std::string_view StretchRewriter::Replace(Stage& stage, bool last, std::string& out) {
    std::string& held = stage.Held;
    const CompiledRule& rule = *stage.Rule;
    const bool once = rule.ByChance;
    if (once && !rewriter_->Active(stage.Place)) {
        stage.Drop = held.size();
        return held;
    }
    const std::size_t n = held.size();
    const std::size_t sure = last ? n : SureStart(held, n);
    const std::size_t m = rule.Fold.size();
    std::string_view fold = std::string_view(held).substr(0, sure);
    if (!stage.Plain) {
        fold_.resize(sure);
        LowerInto(fold, fold_.data());
        fold = fold_;
    }
    const bool whole = stage.Ascii || stage.Plain;
    std::size_t rest = 0;  // the first byte not yet passed on
    std::size_t from = 0;  // where the search goes on
    while (from + m <= sure) {
        const std::size_t at = fold.find(rule.Fold, from);
        if (at == std::string_view::npos) break;
        if (!whole && (!IsCharStart(held.data(), n, at) || !IsCharStart(held.data(), n, at + m))) {
            from = at + 1;
            continue;
        }
        out.append(held, rest, at - rest);
        out.append(rule.Replacement);
        rest = from = at + m;
        if (once) {
            rewriter_->Disable(stage.Place);
            out.append(held, rest);
            held.clear();
            return out;
        }
    }
    // No occurrence begins in [rest, sure - m]: what comes before the first
    // character start after that stays as it is.
    std::size_t keep = n;
    if (!last) keep = sure + 1 >= m ? std::max(rest, SureStart(held, sure + 1 - m)) : rest;
    if (rest == 0) {
        // Nothing replaced: the next stage copies the bytes straight from here.
        stage.Drop = keep;
        return std::string_view(held).substr(0, keep);
    }
    out.append(held, rest, keep - rest);
    held.erase(0, keep);
    return out;
}

}  // namespace roz::detail
