// SPDX-License-Identifier: MIT
#include "engine/internal/stretch_rewriter.h"

#include <algorithm>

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
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        Stage& stage = stages_[i];
        stage.Held.append(text);
        std::string& to = i + 1 == stages_.size() ? out : buffer_[next];
        if (&to != &out) to.clear();
        Step(stage, last, to);
        text = to;
        next ^= 1;
    }
}

void StretchRewriter::Step(Stage& stage, bool last, std::string& out) {
    std::string& held = stage.Held;
    if (stage.Type == Stage::Kind::Rule) {
        Replace(stage, last, out);
        return;
    }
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
    held.erase(0, end);
}

// One rule over what it holds: the occurrences that lie wholly within the
// sure characters are replaced; the text after the last one is passed on up
// to where an occurrence could still begin.
void StretchRewriter::Replace(Stage& stage, bool last, std::string& out) {
    std::string& held = stage.Held;
    const CompiledRule& rule = *stage.Rule;
    const bool once = rule.ByChance;
    if (once && !rewriter_->Active(stage.Place)) {
        out.append(held);
        held.clear();
        return;
    }
    const std::size_t n = held.size();
    const std::size_t sure = last ? n : SureStart(held, n);
    const std::size_t m = rule.Fold.size();
    fold_.resize(sure);
    LowerInto(std::string_view(held).substr(0, sure), fold_.data());
    const std::string_view fold(fold_);
    std::size_t rest = 0;  // the first byte not yet passed on
    std::size_t from = 0;  // where the search goes on
    while (from + m <= sure) {
        const std::size_t at = fold.find(rule.Fold, from);
        if (at == std::string_view::npos) break;
        if (!stage.Ascii &&
            (!IsCharStart(held.data(), n, at) || !IsCharStart(held.data(), n, at + m))) {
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
            return;
        }
    }
    // No occurrence begins in [rest, sure - m]: what comes before the first
    // character start after that stays as it is.
    std::size_t keep = n;
    if (!last) keep = sure + 1 >= m ? std::max(rest, SureStart(held, sure + 1 - m)) : rest;
    out.append(held, rest, keep - rest);
    held.erase(0, keep);
}

}  // namespace roz::detail
