// SPDX-License-Identifier: MIT
#include "engine/stream.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/internal/case_changer.h"
#include "engine/internal/piece_rewriter.h"
#include "engine/internal/rule_set.h"
#include "engine/internal/stretch_rewriter.h"
#include "engine/links.h"
#include "engine/text.h"

namespace roz {
namespace {

// Stretches are rewritten in pieces of about this many bytes (whole stretches,
// and a longer stretch cut at its own cut bytes): small enough that a piece and
// its folded copy stay in the first-level cache while every rule runs over it,
// large enough that the per-piece work is spread over many bytes.
constexpr std::size_t kPieceTarget = 2048;

// A stretch that grows past this many bytes without a cut is no longer held:
// its rules run as a chain of streams (StretchRewriter), which hands on its
// output as it comes. Below it, the whole stretch as one piece is faster.
constexpr std::size_t kLongStretch = std::size_t{1} << 20;

// Bytes before a cut that FindLinks looks at: whether a span may start right
// after them depends on the one character they end with.
constexpr std::size_t kLinkContext = 3;

// One entry of `list` drawn at random; nothing is drawn from an empty list.
std::string_view DrawFrom(const std::vector<std::string>& list, Generator& generator) {
    if (list.empty()) return {};
    const auto k = generator.RandomBelow(static_cast<std::int32_t>(list.size()));
    return list[static_cast<std::size_t>(k)];
}

}  // namespace

// One run: where the text is cut, the rules over each piece, and for the
// forward run the case change and the appended parts.
//
// Everything that decides where the text may be cut is here, in Feed,
// NextCut and CompleteUpTo: a cut byte ends a stretch, and a stretch is
// rewritten as soon as it is complete, in pieces that end at cut bytes too.
// The rules see the pieces one after the other as one text, and the case
// change counts its positions on across them.
//
// With links kept, the input first waits in `held_` until a character that no
// link holds (LinkCut); the text up to it is split at its links. The text
// before a link is then fed on as usual and its open stretch rewritten as
// complete (Break), as at a line break; the link itself goes to the output
// as it is, past the rules and the case change.
class TransformStream::Run {
public:
    // A run of `rules` (none: no rules) that lower-cases first with `lower`.
    Run(const std::shared_ptr<const detail::RuleSet>& rules, bool lower)
        : lower_(lower), rules_(rules) {
        if (!rules) {
            // Without rules only the case change acts, which needs whole
            // characters: any ASCII byte cuts.
            std::fill(cuts_, cuts_ + 128, true);
            return;
        }
        rewriter_.emplace(rules);
        for (int b = 0; b < 256; ++b) cuts_[b] = rules->Cuts(static_cast<char>(b));
    }

    detail::PieceRewriter* Rewriter() { return rewriter_ ? &*rewriter_ : nullptr; }
    void Append(std::string_view ending) { ending_ += ending; }
    void ChangeCase(const TransformSettings& settings, Generator& generator) {
        caseChanger_.emplace(settings, generator);
    }
    void KeepLinks() { links_ = true; }
    // Only the chance rows `live` fire; Spent reports those replaced.
    void Fire(std::span<const std::int32_t> live) {
        live_.assign(live.begin(), live.end());
        if (!rewriter_) return;
        for (const auto& draw : rules_->Draws()) {
            if (draw.Rule >= 0 && std::find(live.begin(), live.end(), draw.Rule) == live.end()) {
                rewriter_->Disable(static_cast<std::size_t>(draw.Rule));
            }
        }
    }
    std::vector<std::int32_t> Spent() const {
        std::vector<std::int32_t> spent;
        if (!rewriter_) return spent;
        for (const std::int32_t rule : live_) {
            if (!rewriter_->Active(static_cast<std::size_t>(rule))) spent.push_back(rule);
        }
        return spent;
    }
    // Moves the case change on by one position (no draw).
    void SkipPosition() {
        std::string ignored;
        caseChanger_->Apply("a", ignored);
    }
    bool Cuts(char byte) const { return cuts_[static_cast<unsigned char>(byte)]; }

    void Feed(std::string_view chunk, std::string& out) {
        if (links_) {
            FeedKeepingLinks(chunk, out);
            return;
        }
        FeedText(chunk, out);
    }

    void Finish(std::string& out) {
        if (links_) {
            Split(held_, out);
            held_.clear();
            held_.shrink_to_fit();
            context_ = 0;
        }
        if (!caseChanger_) {
            RewriteOpen(out);
            out.append(ending_);
        } else {
            // The open stretch and the ending are case-changed together: an
            // ending may complete a character the text left open.
            std::string tail;
            RewriteOpen(tail);
            tail.append(ending_);
            if (deferred_.empty()) {
                caseChanger_->Apply(tail, out);
            } else {
                std::string changed;
                caseChanger_->Apply(tail, changed);
                out.append(deferred_);
                out.append(changed);
            }
        }
        open_.clear();
        open_.shrink_to_fit();
    }

private:
    void FeedText(std::string_view chunk, std::string& out) {
        if (long_) {
            const std::size_t first = NextCut(chunk, 0);
            if (first == std::string_view::npos) {
                FeedLong(chunk, out);
                return;
            }
            FeedLong(chunk.substr(0, first + 1), out);
            Break(out);
            chunk.remove_prefix(first + 1);
        }
        const std::size_t last = CompleteUpTo(chunk);
        if (last == 0) {
            if (open_.size() + chunk.size() < kLongStretch) {
                open_.append(chunk);
                return;
            }
            long_.emplace(rewriter_ ? rules_.get() : nullptr, Rewriter(), lower_);
            FeedLong(open_, out);
            FeedLong(chunk, out);
            open_.clear();
            open_.shrink_to_fit();
            return;
        }
        if (!open_.empty()) {
            // Complete the open stretch first.
            const std::size_t first = NextCut(chunk, 0);
            open_.append(chunk.substr(0, first + 1));
            Stretches(open_, out);
            open_.clear();
            chunk.remove_prefix(first + 1);
        }
        const std::size_t complete = CompleteUpTo(chunk);
        Stretches(chunk.substr(0, complete), out);
        open_.assign(chunk.substr(complete));
    }

    // Holds the input until a character no link holds, then splits what
    // comes before it; the last bytes before the cut stay as context.
    void FeedKeepingLinks(std::string_view chunk, std::string& out) {
        // What was held had no such character: only the new bytes can end
        // one (with the two before them, for a closing quote cut in two).
        const std::size_t searched = held_.size() > 2 ? held_.size() - 2 : 0;
        held_.append(chunk);
        const std::size_t from = std::max(context_, searched);
        const std::size_t cut = LinkCut(held_, from);
        if (cut == from) return;
        Split(std::string_view(held_).substr(0, cut), out);
        const std::size_t keep = std::min(cut, kLinkContext);
        held_.erase(0, cut - keep);
        context_ = keep;
    }

    // Feeds text[context_, end) on, link by link.
    void Split(std::string_view text, std::string& out) {
        links_found_.clear();
        FindLinks(text, context_, links_found_);
        std::size_t at = context_;
        for (const LinkSpan& link : links_found_) {
            FeedText(text.substr(at, link.Begin - at), out);
            Break(out);
            // With the Random case mode and M = 0 the first character that is
            // case-changed fails the run: until the end is known to come
            // without one, nothing is written.
            std::string& to = caseChanger_ && caseChanger_->Fails() ? deferred_ : out;
            to.append(text.substr(link.Begin, link.End - link.Begin));
            at = link.End;
        }
        FeedText(text.substr(at), out);
    }

    // Rewrites the open stretch as complete: the text after it is not joined to it.
    void Break(std::string& out) {
        if (long_) {
            if (!caseChanger_) {
                RewriteOpen(out);
                return;
            }
            scratch_.clear();
            RewriteOpen(scratch_);
            caseChanger_->Apply(scratch_, out);
            return;
        }
        if (open_.empty()) return;
        Piece(open_, out);
        open_.clear();
    }

    // The output of the long stretch so far, case-changed: it ends where a
    // character does.
    void FeedLong(std::string_view text, std::string& out) {
        if (!caseChanger_) {
            long_->Feed(text, out);
            return;
        }
        // A window at a time, so that the output waits for its case change
        // in a small buffer.
        while (!text.empty()) {
            const std::size_t n = std::min(text.size(), kLongStretch);
            scratch_.clear();
            long_->Feed(text.substr(0, n), scratch_);
            caseChanger_->Apply(scratch_, out);
            text.remove_prefix(n);
        }
    }

    // The open stretch rewritten as the end of the text, before the case change.
    void RewriteOpen(std::string& out) {
        if (!long_) {
            Rewrite(open_, out);
            return;
        }
        long_->Finish(out);
        long_.reset();
    }

    // Where `text` may be cut: after the first cut byte from `from` on.
    std::size_t NextCut(std::string_view text, std::size_t from) const {
        for (std::size_t i = from; i < text.size(); ++i) {
            if (cuts_[static_cast<unsigned char>(text[i])]) return i;
        }
        return std::string_view::npos;
    }
    // The length of the longest start of `text` that ends at a cut; 0 for none.
    std::size_t CompleteUpTo(std::string_view text) const {
        for (std::size_t i = text.size(); i > 0; --i) {
            if (cuts_[static_cast<unsigned char>(text[i - 1])]) return i;
        }
        return 0;
    }

    // Rewrites complete stretches in pieces of about kPieceTarget bytes.
    void Stretches(std::string_view text, std::string& out) {
        while (!text.empty()) {
            std::size_t end = text.size();
            if (end > kPieceTarget) {
                const std::size_t cut = NextCut(text, kPieceTarget - 1);
                if (cut != std::string_view::npos) end = cut + 1;
            }
            Piece(text.substr(0, end), out);
            text.remove_prefix(end);
        }
    }

    void Piece(std::string_view piece, std::string& out) {
        if (!caseChanger_) {
            Rewrite(piece, out);
            return;
        }
        scratch_.clear();
        Rewrite(piece, scratch_);
        caseChanger_->Apply(scratch_, out);
    }

    void Rewrite(std::string_view piece, std::string& out) {
        if (rewriter_) {
            rewriter_->Rewrite(piece, lower_, out);
        } else if (lower_) {
            const std::size_t base = out.size();
            out.resize(base + piece.size());
            LowerInto(piece, out.data() + base);
        } else {
            out.append(piece);
        }
    }

    bool lower_;
    std::shared_ptr<const detail::RuleSet> rules_;
    bool cuts_[256] = {};
    std::optional<detail::PieceRewriter> rewriter_;
    std::optional<detail::CaseChanger> caseChanger_;
    std::optional<detail::StretchRewriter> long_;  // the open stretch, once too long to hold
    std::string ending_;                           // the smiley and the babble phrase, as drawn
    std::string open_;                             // input after the last cut fed so far
    std::string scratch_;                          // one rewritten piece before its case change
    // With links kept:
    bool links_ = false;
    std::string held_;                   // input not yet split at its links
    std::size_t context_ = 0;            // bytes at the start of held_ already fed on
    std::vector<LinkSpan> links_found_;  // the links of the text being split
    std::string deferred_;               // links held back (Random case mode, M = 0)
    std::vector<std::int32_t> live_;     // the chance rows that may fire
};

TransformStream::Opening TransformStream::Open(const TransformSettings& settings,
                                               const CompiledVocabulary& vocabulary,
                                               Generator& generator) {
    // Every draw that does not depend on the text, in run order.
    Opening opening;
    generator.Reseed();
    if (settings.ReplaceCharacters) {
        for (const auto& draw : vocabulary.Forward().Set()->Draws()) {
            const bool fires = generator.RandomBelow(draw.Chance) == 0;
            if (fires && draw.Rule >= 0) opening.Fired.push_back(draw.Rule);
        }
    }
    if (settings.AppendSmiley) opening.Ending += DrawFrom(vocabulary.Smileys(), generator);
    if (settings.AppendBabble) opening.Ending += DrawFrom(vocabulary.Babble(), generator);
    opening.Cases = generator;
    return opening;
}

TransformStream TransformStream::Forward(const TransformSettings& settings,
                                         const CompiledVocabulary& vocabulary,
                                         Generator& generator) {
    const Opening opening = Open(settings, vocabulary, generator);
    const CompiledRules& rules = vocabulary.Forward();
    auto run = std::make_unique<Run>(settings.ReplaceCharacters ? rules.Set() : nullptr, false);
    run->Fire(opening.Fired);
    run->Append(opening.Ending);
    if (settings.CaseMode != TCaseMode::Off) run->ChangeCase(settings, generator);
    if (settings.KeepLinks) run->KeepLinks();
    return TransformStream(std::move(run));
}

TransformStream TransformStream::ForwardRules(const TransformSettings& settings,
                                              const CompiledVocabulary& vocabulary,
                                              std::span<const std::int32_t> live) {
    const CompiledRules& rules = vocabulary.Forward();
    auto run = std::make_unique<Run>(settings.ReplaceCharacters ? rules.Set() : nullptr, false);
    run->Fire(live);
    if (settings.KeepLinks) run->KeepLinks();
    return TransformStream(std::move(run));
}

TransformStream TransformStream::CaseChange(const TransformSettings& settings, Generator& generator,
                                            std::uint64_t position) {
    auto run = std::make_unique<Run>(nullptr, false);
    run->ChangeCase(settings, generator);
    if (settings.CaseMode == TCaseMode::Alternating && (position & 1u) != 0) run->SkipPosition();
    return TransformStream(std::move(run));
}

TransformStream TransformStream::Reverse(const TransformSettings& settings,
                                         const CompiledVocabulary& vocabulary) {
    const CompiledRules& rules = vocabulary.Reverse();
    auto run = std::make_unique<Run>(settings.ReplaceCharacters ? rules.Set() : nullptr,
                                     settings.LowerCaseFirst);
    if (settings.KeepLinks) run->KeepLinks();
    return TransformStream(std::move(run));
}

TransformStream TransformStream::Rules(const CompiledRules& rules) {
    auto run = std::make_unique<Run>(rules.Set(), false);
    for (const auto& draw : rules.Set()->Draws()) {
        if (draw.Rule >= 0) run->Rewriter()->Disable(static_cast<std::size_t>(draw.Rule));
    }
    return TransformStream(std::move(run));
}

TransformStream::TransformStream(std::unique_ptr<Run> run) : run_(std::move(run)) {}
TransformStream::~TransformStream() = default;
TransformStream::TransformStream(TransformStream&&) noexcept = default;
TransformStream& TransformStream::operator=(TransformStream&&) noexcept = default;
void TransformStream::Feed(std::string_view chunk, std::string& out) { run_->Feed(chunk, out); }
void TransformStream::Finish(std::string& out) { run_->Finish(out); }
std::vector<std::int32_t> TransformStream::Spent() const { return run_->Spent(); }
bool TransformStream::Cuts(char byte) const { return run_->Cuts(byte); }

}  // namespace roz
