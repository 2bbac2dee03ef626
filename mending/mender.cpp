// SPDX-License-Identifier: MIT
#include "mending/mender.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "engine/transform.h"
#include "mending/capitals.h"
#include "mending/key.h"
#include "mending/tokens.h"

namespace roz::mending {
namespace {

// What a candidate neither the dictionary nor the counts know costs beyond
// the language model's chance of an unseen token.
constexpr double kNotAWord = -8.0;
// What a word as typed that looks like a name (capitalised inside a
// sentence, no chat mark) gains, beside not counting as unknown.
constexpr double kName = 3.0;
// What a word whose round trip through the rows gives the reading costs
// beyond the rows' reading ("best" is what the forward rows make of
// "nejlepší").
constexpr double kRoundTrip = -3.0;
// A line of at most so many words without a closing mark is a message, a
// heading or a signature: the next line starts a sentence.
constexpr std::size_t kShortLine = 6;
// Abbreviations whose full stop ends no sentence.
constexpr std::string_view kAbbreviations[] = {"např", "tj", "tzv", "resp", "atd", "apod",
                                               "tzn",  "mj", "str", "č",    "př"};

bool IsAbbreviation(std::string_view lower) {
    return std::find(std::begin(kAbbreviations), std::end(kAbbreviations), lower) !=
           std::end(kAbbreviations);
}

bool OnlyLetters(std::string_view word) {
    if (word.empty()) return false;
    for (std::size_t i = 0, n = 0; i < word.size(); i += n)
        if (!IsWordLetter(DecodeAt(word, i, n))) return false;
    return true;
}

double ChannelOf(const Candidate& c, bool rows_differ, const Writing& writing) {
    double best = Channel(c.typed, writing);
    if (rows_differ) {
        best = std::max(best + ReadingCost(false, writing),
                        Channel(c.rows, writing, true) + ReadingCost(true, writing));
    }
    if (c.round_trip) best += kRoundTrip;
    if (!c.dictionary && !c.counted) best += kNotAWord;
    return best;
}

// How the word is written: the line's way, and chat where the word itself
// shows a chat mark. In a line typed without accents only a strong mark
// tells that the accents were written out ("shell" of a manual says
// nothing about the words beside it, nor about its own letters).
Writing WritingOf(ChatMark word, const Writing& line) {
    Writing writing = line;
    if (!writing.chatty && word != ChatMark::kNone) {
        writing.chatty = true;
        if (!line.stripped || word == ChatMark::kStrong) writing.stripped = false;
    }
    return writing;
}

std::string Score(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

}  // namespace

Mender::Mender(const FormSource& forms, const WordCounts& counts, const LanguageModel& lm,
               const CompiledVocabulary& vocabulary)
    : counts_(counts),
      lm_(lm),
      finder_(forms, counts, lm, &vocabulary),
      decoder_(lm),
      appended_(vocabulary),
      reverse_(vocabulary.Reverse()) {
    for (std::size_t c = 0; c < ascii_marks_.size(); ++c)
        ascii_marks_[c] = lm.Find(std::string(1, static_cast<char>(c)));
    for (const std::string_view word : counts.Words()) {
        std::size_t first = 0;
        DecodeAt(word, 0, first);
        initials_[std::string(word.substr(0, first))] += counts.Find(word)->capitalised;
    }
}

TokenId Mender::MarkId(std::string_view mark) const {
    if (mark.size() == 1 && static_cast<unsigned char>(mark[0]) < 0x80)
        return ascii_marks_[static_cast<unsigned char>(mark[0])];
    return lm_.Find(mark);
}

const Candidate& Mender::Initial(const std::vector<Candidate>& candidates,
                                 const Candidate& chosen) const {
    const Candidate* best = &chosen;
    std::uint64_t most = 0;
    for (const Candidate& c : candidates) {
        const auto found = initials_.find(c.lower);
        if (found != initials_.end() && found->second > most) {
            most = found->second;
            best = &c;
        }
    }
    return *best;
}

Mender::Stream Mender::Start(bool rows) const { return Stream(*this, rows); }

Mender::Stream Mender::Counter() const { return Stream(*this, false, true); }

bool Mender::Stream::State::operator==(const State& other) const {
    return history.h1 == other.history.h1 && history.h2 == other.history.h2 &&
           sentence_start == other.sentence_start && counts.letters == other.counts.letters &&
           counts.accented == other.counts.accented;
}

Mender::Stream::State Mender::Stream::Now() const { return {history_, sentence_start_, Counted()}; }

void Mender::Stream::Restart(const State& state) {
    pending_.clear();
    history_ = state.history;
    sentence_start_ = state.sentence_start;
    glued_ = false;
    letters_ = state.counts.letters;
    accented_ = state.counts.accented;
}

std::string Mender::Mend(std::string_view text, std::string* explain) const {
    std::string out;
    Stream stream = Start();
    stream.Feed(text, out, explain);
    stream.Finish(out, explain);
    return out;
}

std::string Mender::RowsReadingOf(const std::string& lower) const {
    if (lower.size() > CandidateFinder::kLongest) return lower;
    std::string restored = ApplyRules(" " + lower + " ", reverse_);
    if (restored.size() < 2 || restored.front() != ' ' || restored.back() != ' ') return lower;
    restored = LowerWord(restored.substr(1, restored.size() - 2));
    // Two words where the rows undo a contraction of Kudrnej's ("toe" ->
    // "to je"); they split nothing else.
    const std::size_t space = restored.find(' ');
    if (space != std::string::npos) {
        return OnlyLetters(std::string_view(restored).substr(0, space)) &&
                       OnlyLetters(std::string_view(restored).substr(space + 1))
                   ? restored
                   : lower;
    }
    return OnlyLetters(restored) ? restored : lower;
}

const Mender::Stream::Word& Mender::Stream::Look(std::string_view typed) {
    std::string lower = LowerWord(typed);
    if (lower.size() > CandidateFinder::kLongest) {
        // Not kept: the memo holds words, not whole stretches of letters.
        long_.rows = lower;
        long_.candidates = mender_->finder_.Find(lower, lower);
        return long_;
    }
    const auto found = memo_.find(lower);
    if (found != memo_.end()) return found->second;
    if (memo_.size() >= memo_most_) memo_.clear();
    Word word;
    word.rows = rows_ ? mender_->RowsReadingOf(lower) : lower;
    // Where the rows only guess accents ("nutne" -> "nutně"), the model
    // guesses instead.
    if (Compare(lower, word.rows).rewrites == 0) word.rows = lower;
    word.candidates = mender_->finder_.Find(lower, word.rows);
    return memo_.emplace(std::move(lower), std::move(word)).first->second;
}

void Mender::Stream::Feed(std::string_view text, std::string& out, std::string* explain) {
    pending_.append(text);
    std::size_t done = 0;
    for (std::size_t eol; (eol = pending_.find('\n', done)) != std::string::npos; done = eol + 1) {
        const std::size_t body = eol > done && pending_[eol - 1] == '\r' ? eol - 1 : eol;
        Line(std::string_view(pending_).substr(done, body - done),
             std::string_view(pending_).substr(body, eol + 1 - body), true, out, explain);
    }
    pending_.erase(0, done);
    if (pending_.size() <= kLongestLine) return;
    // A stretch without a line break is cut after white space, else after a
    // byte that is neither a letter nor a digit nor part of a character,
    // else between characters (and the run of letters there is then left as
    // it stands). Each cut takes at least half of the longest line.
    std::size_t take = pending_.find_last_of(" \t");
    bool inside = false;
    if (take == std::string::npos || take < kLongestLine / 2) {
        take = std::string::npos;
        for (std::size_t i = pending_.size(); i-- > kLongestLine / 2;) {
            const auto byte = static_cast<unsigned char>(pending_[i]);
            if (byte < 0x80 && !std::isalnum(byte)) {
                take = i;
                break;
            }
        }
    }
    if (take == std::string::npos) {
        take = pending_.size() - 1;
        for (int back = 0;
             back < 3 && take > 0 && (static_cast<unsigned char>(pending_[take]) & 0xC0) == 0x80;
             ++back) {
            --take;
        }
        --take;  // cut before the character's first byte
        inside = true;
    }
    Line(std::string_view(pending_).substr(0, take + 1), "", false, out, explain);
    pending_.erase(0, take + 1);
    glued_ = inside;
}

void Mender::Stream::Finish(std::string& out, std::string* explain) {
    if (!pending_.empty()) Line(pending_, "", true, out, explain);
    pending_.clear();
}

void Mender::Stream::Line(std::string_view line, std::string_view end, bool line_end,
                          std::string& out, std::string* explain) {
    const Mender& m = *mender_;
    const std::string_view kept = line_end ? line.substr(0, m.appended_.At(line)) : line;
    const std::vector<Token> tokens = Tokenize(kept);

    // How the line is written.
    std::size_t words = 0, mixed = 0, marked = 0, strong = 0;
    bool accents = false;
    std::vector<ChatMark> marks(tokens.size(), ChatMark::kNone);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (token.kind != TokenKind::kWord) continue;
        const std::string_view word = kept.substr(token.begin, token.size);
        ++words;
        mixed += word.size() > 1 && ShapeOf(word) == Shape::kMixed;
        marks[t] = MarkOf(word);
        marked += marks[t] != ChatMark::kNone;
        strong += marks[t] == ChatMark::kStrong;
        for (std::size_t i = 0, n = 0; i < word.size(); i += n) {
            DecodeAt(word, i, n);
            ++letters_;
            if (n > 1) {
                ++accented_;
                accents = true;
            }
        }
    }
    if (counting_) return;
    // Text typed without accents is chat only by a strong mark: x, q and sh
    // alone are the foreign words of a manual ("linux", "bash").
    Writing writing;
    const bool unaccented = !accents && accented_ * 50 < letters_;
    writing.chatty =
        marked > 0 && (marked * 6 >= words || mixed > 0) && (strong > 0 || !unaccented);
    writing.stripped = unaccented && !writing.chatty;
    const bool typed_case = mixed == 0 || mixed * 5 < words;
    if (words == 0 && end.size() > 0 && kept.find_first_not_of(" \t") == std::string::npos) {
        sentence_start_ = true;  // a blank line
        history_ = History{};
    }

    // The slots to decode: words, marks and numbers.
    std::vector<Slot> slots;
    std::vector<std::size_t> slot_of(tokens.size(), SIZE_MAX);
    // A line that starts a sentence starts the history again, as a
    // sentence end inside the line does: the tables count "<s> stejně",
    // not ". stejně".
    bool reset = sentence_start_, first_word = true;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const std::string_view text = kept.substr(token.begin, token.size);
        Slot slot;
        slot.sentence_start = reset;
        switch (token.kind) {
            case TokenKind::kWord: {
                if (t == 0 && glued_) {
                    slot.options.push_back({m.lm_.Find(LowerWord(text)), 0});
                    break;
                }
                const Word& word = Look(text);
                const bool rows_differ = word.rows != word.candidates[0].lower;
                const Writing how = WritingOf(marks[t], writing);
                // A capitalised word inside a sentence whose case is the
                // writer's is likely a name the sources lack ("Guth").
                const bool name = typed_case && !reset && !(first_word && sentence_start_) &&
                                  ShapeOf(text) == Shape::kCapitalised &&
                                  marks[t] == ChatMark::kNone;
                for (const Candidate& c : word.candidates) {
                    double channel = ChannelOf(c, rows_differ, how);
                    if (name && &c == &word.candidates[0])
                        channel += c.dictionary || c.counted ? kName : kName - kNotAWord;
                    slot.options.push_back({c.id, channel, c.first});
                }
                first_word = false;
                break;
            }
            case TokenKind::kMark:
                slot.options.push_back({m.MarkId(text), 0});
                break;
            case TokenKind::kNumber:
                slot.options.push_back({kNumberToken, 0});
                break;
            case TokenKind::kSpace:
                continue;
            case TokenKind::kVerbatim:
                reset = true;
                continue;
        }
        reset = token.kind == TokenKind::kMark && EndsSentence(text);
        slot_of[t] = slots.size();
        slots.push_back(std::move(slot));
    }
    const std::vector<Decision> decisions = m.decoder_.Decode(slots, history_);

    // Writing it back.
    std::string previous;  // the last word written, lower case
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const std::string_view text = kept.substr(token.begin, token.size);
        if (token.kind == TokenKind::kMark && EndsSentence(text) && !IsAbbreviation(previous))
            sentence_start_ = true;
        // A run of letters too long for a word, or cut for its length,
        // stays as typed.
        if (token.kind != TokenKind::kWord || (t == 0 && glued_) ||
            token.size > CandidateFinder::kLongest) {
            if (token.kind == TokenKind::kWord || token.kind == TokenKind::kNumber ||
                token.kind == TokenKind::kVerbatim) {
                sentence_start_ = false;
                previous.clear();
            }
            out.append(text);
            continue;
        }
        const Word& word = Look(text);
        const Decision& decision = decisions[slot_of[t]];
        const Candidate& decided = word.candidates[decision.option];
        Place place;
        place.sentence_start = sentence_start_;
        place.typed_case = typed_case;
        std::size_t first = 0;
        DecodeAt(text, 0, first);
        place.initial = first == text.size() && t + 3 < tokens.size() &&
                        kept.substr(tokens[t + 1].begin, tokens[t + 1].size) == "." &&
                        tokens[t + 2].kind == TokenKind::kSpace &&
                        tokens[t + 3].kind == TokenKind::kWord;
        const auto hyphen = [&](std::size_t mark, std::size_t other) {
            return mark < tokens.size() && other < tokens.size() &&
                   tokens[mark].kind == TokenKind::kMark && kept[tokens[mark].begin] == '-' &&
                   tokens[other].kind == TokenKind::kWord;
        };
        place.joined = hyphen(t + 1, t + 2) || (t >= 2 && hyphen(t - 1, t - 2));
        const Candidate& chosen = place.initial ? m.Initial(word.candidates, decided) : decided;
        const std::string spelled = Spell(chosen, text, m.counts_, place);
        out += spelled;
        if (explain && chosen.lower != word.candidates[0].lower) {
            *explain += std::string(text) + " -> " + spelled + ":";
            const bool rows_differ = word.rows != word.candidates[0].lower;
            const Slot& slot = slots[slot_of[t]];
            for (std::size_t o = 0; o < word.candidates.size(); ++o) {
                const double context =
                    m.lm_.Score(slot.options[o].id, decision.before.h2, decision.before.h1);
                *explain += (o ? ", " : " ") + word.candidates[o].lower + " (channel " +
                            Score(ChannelOf(word.candidates[o], rows_differ,
                                            WritingOf(marks[t], writing))) +
                            ", context " + Score(context) + ")";
            }
            *explain += "\n";
        }
        previous = chosen.lower;
        sentence_start_ = false;
    }
    glued_ = false;
    out.append(end);
    // A line ending in an emoticon or a colon, and a short line without a
    // closing mark (a message, a heading, a signature), end a sentence.
    const auto last = std::find_if(tokens.rbegin(), tokens.rend(), [](const Token& token) {
        return token.kind != TokenKind::kSpace;
    });
    if (line_end && last != tokens.rend()) {
        const std::string_view text = kept.substr(last->begin, last->size);
        if (last->kind == TokenKind::kVerbatim || text == ":" ||
            (last->kind == TokenKind::kWord && words <= kShortLine)) {
            sentence_start_ = true;
        }
    }
}

}  // namespace roz::mending
