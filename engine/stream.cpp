#include "engine/stream.h"

#include <algorithm>
#include <optional>

#include "engine/case_map.h"
#include "engine/rewrite.h"
#include "engine/text.h"

namespace roz {
namespace {

using detail::kCase;

// Lines are rewritten in pieces of about this many bytes (whole lines, and a
// longer line on its own): small enough that a piece and its folded copy stay
// in the first-level cache while every rule runs over it, large enough that
// the per-piece work is spread over many bytes.
constexpr std::size_t kPieceTarget = 256;

// The case change of the forward run, character by character, carried from
// one piece of text to the next: the position's parity for Alternating, the
// generator for Random.
class CaseChanger {
public:
    CaseChanger(const TransformSettings& settings, Generator& generator)
        : mode_(settings.CaseMode), range_(settings.RandomRange), generator_(generator) {
        // Lower-case when r + 1 is a multiple of M, tested on magnitudes:
        // |r + 1| <= 2^31 and |M| <= 2^31 both fit 32 bits unsigned.
        const std::int64_t m = settings.CaseModulus;
        modulus_ = static_cast<std::uint32_t>(m < 0 ? -m : m);
        // n is a multiple of d exactly when n * c mod 2^64 < c, c = 2^64 / d rounded up.
        if (modulus_ != 0) divisor_ = ~std::uint64_t{0} / modulus_ + 1;
    }

    bool Off() const noexcept { return mode_ == TCaseMode::Off; }

    // Appends `text`, case-changed, to `out`. Throws DivisionByZero before
    // writing anything when the modulus is 0 and `text` is not empty.
    void Apply(std::string_view text, std::string& out) {
        if (mode_ == TCaseMode::Off) {
            out.append(text);
            return;
        }
        if (text.empty()) return;
        if (mode_ == TCaseMode::Random && modulus_ == 0) {
            generator_.RandomBelow(range_);  // the draw for the first position comes first
            throw DivisionByZero();
        }
        const std::size_t base = out.size();
        out.resize(base + text.size());
        char* dst = out.data() + base;
        if (mode_ == TCaseMode::Alternating) {
            Map(text, dst, [this] { return (position_++ & 1) == 0; });
        } else {
            Map(text, dst, [this] {
                const std::int64_t r = generator_.RandomBelow(range_);
                const std::int64_t v = r + 1;
                const auto magnitude = static_cast<std::uint32_t>(v < 0 ? -v : v);
                return magnitude * divisor_ > divisor_ - 1;  // not a multiple: upper
            });
        }
    }

private:
    template <typename Upper>
    static void Map(std::string_view text, char* dst, Upper&& upper) {
        const std::size_t n = text.size();
        for (std::size_t i = 0; i < n;) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b < 0x80) {
                dst[i] = static_cast<char>(upper() ? kCase.upperAscii[b] : kCase.lowerAscii[b]);
                ++i;
                continue;
            }
            const std::size_t size = CharSize(text, i);
            const bool up = upper();
            if (size == 2 && b >= 0xC3 && b <= 0xC5) {
                const auto cont = static_cast<unsigned char>(text[i + 1]);
                dst[i] = static_cast<char>(b);
                dst[i + 1] = static_cast<char>(up ? kCase.upper[b - 0xC3][cont - 0x80]
                                                  : kCase.lower[b - 0xC3][cont - 0x80]);
            } else {
                for (std::size_t k = 0; k < size; ++k) dst[i + k] = text[i + k];
            }
            i += size;
        }
    }

    TCaseMode mode_;
    std::int32_t range_;
    Generator& generator_;
    std::uint32_t modulus_ = 0;
    std::uint64_t divisor_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace

// Everything both streams share: splitting the input into whole lines, the
// rule rewriter, and for the forward run the case change and the appended parts.
class TextStream {
public:
    // Reverse run.
    TextStream(const TransformSettings& settings, const VocabularyStore& store)
        : lower_(settings.CaseMode != TCaseMode::Off) {
        std::fill(cuts_, cuts_ + 128, true);
        if (settings.ReplaceCharacters)
            Use(store.ReverseRules, detail::RuleSet::ChanceRows::Ignore);
    }

    // Forward run: every draw that does not depend on the text, in run order.
    TextStream(const TransformSettings& settings, const VocabularyStore& store,
               Generator& generator)
        : lower_(false) {
        std::fill(cuts_, cuts_ + 128, true);
        generator.Reseed();
        if (settings.ReplaceCharacters) {
            Use(store.ForwardRules, detail::RuleSet::ChanceRows::Apply);
            for (const auto& draw : rewriter_->Set().Draws()) {
                const bool fires = generator.RandomBelow(draw.Chance) == 0;
                if (!fires && draw.Rule >= 0)
                    rewriter_->Disable(static_cast<std::size_t>(draw.Rule));
            }
        }
        if (settings.AppendSmiley && !store.Smileys.empty()) {
            const auto k = generator.RandomBelow(static_cast<std::int32_t>(store.Smileys.size()));
            ending_ += store.Smileys[static_cast<std::size_t>(k)];
        }
        if (settings.AppendBabble && !store.Babble.empty()) {
            const auto k = generator.RandomBelow(static_cast<std::int32_t>(store.Babble.size()));
            ending_ += store.Babble[static_cast<std::size_t>(k)];
        }
        if (settings.CaseMode != TCaseMode::Off) caseChanger_.emplace(settings, generator);
    }

    void Feed(std::string_view chunk, std::string& out) {
        const std::size_t last = CompleteUpTo(chunk);
        if (last == 0) {
            open_.append(chunk);
            return;
        }
        if (!open_.empty()) {
            // Complete the open stretch first.
            const std::size_t first = NextCut(chunk, 0);
            open_.append(chunk.substr(0, first + 1));
            Lines(open_, out);
            open_.clear();
            chunk.remove_prefix(first + 1);
        }
        const std::size_t complete = CompleteUpTo(chunk);
        Lines(chunk.substr(0, complete), out);
        open_.assign(chunk.substr(complete));
    }

    void Finish(std::string& out) {
        if (!caseChanger_ || caseChanger_->Off()) {
            Piece(open_, out);
            out.append(ending_);
        } else {
            // The open line and the ending are case-changed together: an
            // ending may complete a character the text left open.
            std::string tail;
            Rewrite(open_, tail);
            tail.append(ending_);
            caseChanger_->Apply(tail, out);
        }
        open_.clear();
        open_.shrink_to_fit();
    }

private:
    void Use(const RuleTable& table, detail::RuleSet::ChanceRows chance) {
        rewriter_.emplace(detail::RuleSet::For(table, chance));
        for (int b = 0; b < 256; ++b) cuts_[b] = rewriter_->Set().Cuts(static_cast<char>(b));
    }

    // Where `text` may be cut: after a line break, or after any other byte the
    // rules cannot act across (without rules, any ASCII byte: the case change
    // only needs whole characters).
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
    void Lines(std::string_view text, std::string& out) {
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
        if (!caseChanger_ || caseChanger_->Off()) {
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
    bool cuts_[256] = {};
    std::optional<detail::Rewriter> rewriter_;
    std::optional<CaseChanger> caseChanger_;
    std::string ending_;   // the smiley and the babble phrase, as drawn
    std::string open_;     // input after the last line break fed so far
    std::string scratch_;  // one rewritten piece before its case change
};

MangleStream::MangleStream(const TransformSettings& settings, const VocabularyStore& store,
                           Generator& generator)
    : impl_(std::make_unique<TextStream>(settings, store, generator)) {}
MangleStream::~MangleStream() = default;
MangleStream::MangleStream(MangleStream&&) noexcept = default;
MangleStream& MangleStream::operator=(MangleStream&&) noexcept = default;
void MangleStream::Feed(std::string_view chunk, std::string& out) { impl_->Feed(chunk, out); }
void MangleStream::Finish(std::string& out) { impl_->Finish(out); }

RestoreStream::RestoreStream(const TransformSettings& settings, const VocabularyStore& store)
    : impl_(std::make_unique<TextStream>(settings, store)) {}
RestoreStream::~RestoreStream() = default;
RestoreStream::RestoreStream(RestoreStream&&) noexcept = default;
RestoreStream& RestoreStream::operator=(RestoreStream&&) noexcept = default;
void RestoreStream::Feed(std::string_view chunk, std::string& out) { impl_->Feed(chunk, out); }
void RestoreStream::Finish(std::string& out) { impl_->Finish(out); }

}  // namespace roz
