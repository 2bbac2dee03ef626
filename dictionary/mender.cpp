// SPDX-License-Identifier: MIT
#include "dictionary/mender.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <tuple>
#include <utility>

#include "dictionary/key.h"
#include "engine/transform.h"

namespace roz::dictionary {

struct Mender::Choice {
    bool keep = true;            // no candidate: the word stays as it is
    std::string spelling;        // the chosen word, lower case unless its capitals are known
    std::string capitalised;     // the same at a sentence start
    std::string spelling_lower;  // in lower case, inside a file or host name
    // For a word the Czech dictionary lacks ("at"), a Czech word the rules
    // lose the difference to, chosen instead beside a word of the Czech
    // dictionary ("ať to jde", not "at least").
    std::string czech;
    bool in_dictionary = false;  // the chosen word is a word of the Czech dictionary
    std::size_t split = 0;       // two words run together: where the second begins
    bool in_capitals = false;    // spelling is all capitals (an acronym)
    bool unknown = false;        // neither source knows the word
    // The word as the name of a key, after the word for key ("klávesu
    // Super", "klávesa Tab", "klávesy META"): capitalised, in capitals when
    // the texts write it so; empty for a Czech word the texts write mostly
    // in lower case ("klávesou na").
    std::string key_name;
    std::string candidates;  // for the explanation: "word count, ..."
    const char* reason = "";
};

namespace {

bool IsDigitLike(char32_t c) {
    // Digits, and characters of other scripts, join a letter run into a
    // token the mode leaves alone ("mp3", "x86_64", "Ꭿb").
    return (c >= '0' && c <= '9') || c == '_' || (c > 0x17F && c != 0xFFFD && c < 0x2000);
}

bool IsLinkLike(std::string_view chunk) {
    return chunk.find("://") != std::string_view::npos ||
           chunk.find("www.") != std::string_view::npos ||
           chunk.find('@') != std::string_view::npos;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A section number: a number or a letter, then one or more numbers, each
// after a full stop ("8.6.", "A.1", "B.2.2.").
bool IsSectionLabel(std::string_view chunk) {
    if (!chunk.empty() && chunk.back() == '.') chunk.remove_suffix(1);
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.size() <= 3 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t dot = chunk.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view first = chunk.substr(0, dot);
    const bool letter = first.size() == 1 && ((first[0] >= 'a' && first[0] <= 'z') ||
                                              (first[0] >= 'A' && first[0] <= 'Z'));
    if (!letter && !digits(first)) return false;
    for (std::size_t from = dot + 1;;) {
        const std::size_t next = chunk.find('.', from);
        if (!digits(chunk.substr(from, next - from))) return false;
        if (next == std::string_view::npos) return true;
        from = next + 1;
    }
}

// A word of two to five ASCII letters without a vowel, which no Czech word
// the dictionary lacks is: an acronym ("tftp", "lvm").
bool IsAcronymLike(std::string_view lower) {
    if (lower.size() < 2 || lower.size() > 5) return false;
    for (const char c : lower) {
        if (c < 'a' || c > 'z') return false;
        if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y') return false;
    }
    return true;
}

std::size_t LetterCount(std::string_view word) {
    std::size_t letters = 0;
    for (std::size_t i = 0, n = 0; i < word.size(); i += n, ++letters) DecodeAt(word, i, n);
    return letters;
}

// A mark a plain-text heading is underlined with.
bool IsUnderlineMark(char32_t c) {
    return c == '=' || c == '-' || c == '*' || c == '~' || c == '_' || c == '.' || c == '#' ||
           c == '+' || c == '^';
}

// Abbreviations whose full stop ends no sentence ("např. když").
constexpr std::string_view kAbbreviations[] = {"např", "tj",   "tzv", "tzn", "resp",
                                               "popř", "příp", "mj",  "vč",  "kupř"};
// The same as the reverse rows may give them back.
constexpr std::string_view kAbbreviationsRestored[] = {"napr", "popr", "prip", "vc", "kupr"};

bool IsAbbreviation(std::string_view word) {
    std::string lower(word);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return std::find(std::begin(kAbbreviations), std::end(kAbbreviations), lower) !=
               std::end(kAbbreviations) ||
           std::find(std::begin(kAbbreviationsRestored), std::end(kAbbreviationsRestored), lower) !=
               std::end(kAbbreviationsRestored);
}

// A word with a full stop ending the token, after an opening bracket or a
// comma: where an abbreviation stands ("(tj. text", ", např. když").
bool IsAbbreviationPlace(std::string_view text, std::size_t chunk_at, std::string_view chunk,
                         std::size_t word_start, std::size_t word_end) {
    if (word_end + 1 != chunk.size() || chunk[word_end] != '.') return false;
    const bool bracket = word_start == 1 && chunk[0] == '(';
    const bool comma =
        word_start == 0 && chunk_at >= 2 && text[chunk_at - 1] == ' ' && text[chunk_at - 2] == ',';
    return bracket || comma;
}

// The letter f before a number of 1 to 12 that ends the token or is followed
// by a mark: a function key ("f1", "Alt+f4,").
bool IsFunctionKey(std::string_view chunk, std::size_t word_start, std::size_t word_end) {
    if (word_end != word_start + 1 || (chunk[word_start] != 'f' && chunk[word_start] != 'F'))
        return false;
    if (word_start > 0 && static_cast<unsigned char>(chunk[word_start - 1]) >= 0x80) return false;
    if (word_start > 0 && std::isalnum(static_cast<unsigned char>(chunk[word_start - 1])))
        return false;
    std::size_t end = word_end;
    int number = 0;
    while (end < chunk.size() && chunk[end] >= '0' && chunk[end] <= '9' && end - word_end < 3)
        number = number * 10 + (chunk[end++] - '0');
    if (end == word_end || number < 1 || number > 12) return false;
    return end == chunk.size() ||
           !(std::isalnum(static_cast<unsigned char>(chunk[end])) || chunk[end] == '_' ||
             static_cast<unsigned char>(chunk[end]) >= 0x80);
}

// True when the quotation opened just before `from` is closed by `closing`
// within the paragraph, with no white space right after the opening: code,
// a command or a file name quoted as a manual quotes them (‘ls -l’,
// `make').
bool IsQuotedCode(std::string_view text, std::size_t from, std::string_view closing) {
    if (from >= text.size() || IsSpace(text[from])) return false;
    const std::string_view rest = text.substr(from, 160);
    const std::size_t close = rest.find(closing);
    return close != std::string_view::npos &&
           rest.substr(0, close).find("\n\n") == std::string_view::npos;
}

// True when the next word after `from`, on the same line, is mended to a
// word of the Czech dictionary.
template <class Lookup>
bool CzechWordFollows(std::string_view text, std::size_t from, const Lookup& lookup) {
    std::size_t i = from, n = 0;
    while (i < text.size() && text[i] != '\n' && !IsWordLetter(DecodeAt(text, i, n))) i += n;
    std::size_t end = i;
    while (end < text.size() && IsWordLetter(DecodeAt(text, end, n))) end += n;
    if (end == i) return false;
    return lookup(text.substr(i, end - i)).in_dictionary;
}

// True when the line after the one `from` is in is one mark repeated
// ("=====", "*****"): the line is a heading.
bool IsUnderlined(std::string_view text, std::size_t from) {
    const std::size_t eol = text.find('\n', from);
    if (eol == std::string_view::npos) return false;
    std::size_t next = text.find('\n', eol + 1);
    if (next == std::string_view::npos) next = text.size();
    std::string_view line = text.substr(eol + 1, next - eol - 1);
    while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
    return line.size() >= 3 && IsUnderlineMark(static_cast<unsigned char>(line[0])) &&
           line.find_first_not_of(line[0]) == std::string_view::npos;
}

// A form of the word for a key ("klávesu", "kláves"): the word after it
// names the key.
bool IsKeyWord(std::string_view lower) {
    static constexpr std::string_view kForms[] = {"klávesa",  "klávesy",   "klávese",
                                                  "klávesu",  "klávesou",  "kláves",
                                                  "klávesám", "klávesách", "klávesami"};
    return std::find(std::begin(kForms), std::end(kForms), lower) != std::end(kForms);
}

// A form of the word for a button ("tlačítko", "tlačítkem").
bool IsButtonWord(std::string_view lower) { return lower.starts_with("tlačítk"); }

// A verb in the infinitive ("použít", "pokračovat") or a noun ending like
// one ("vlastnosti"): after the word for a button, the button's label.
bool IsLabelLike(std::string_view lower) {
    return LetterCount(lower) >= 4 && (lower.ends_with('t') || lower.ends_with("ti"));
}

// The letter of a modifier key in the notation of GNU manuals, before a
// hyphen and the key it modifies ("C-x", "M-<", "C-M-v").
bool IsModifierLetter(std::string_view chunk, std::size_t word_start, std::size_t word_end) {
    if (word_end != word_start + 1) return false;
    const char letter = chunk[word_start];
    if (letter != 'c' && letter != 'C' && letter != 'm' && letter != 'M') return false;
    if (word_end + 1 >= chunk.size() || chunk[word_end] != '-' || IsSpace(chunk[word_end + 1]))
        return false;
    if (word_start == 0) return true;
    const char before = chunk[word_start - 1];
    return before == '-' || before == '<' || before == '(' || before == '"' || before == '\'' ||
           before == '`';
}

// What joins the words of a file, package or host name.
bool IsNameJoiner(char32_t c) { return c == '-' || c == '_' || c == '.'; }

// True when a word follows `end` on the same line, after one space.
bool IsInitialFollowed(std::string_view text, std::size_t end) {
    if (end + 1 >= text.size() || text[end] != ' ') return false;
    std::size_t n = 0;
    return IsWordLetter(DecodeAt(text, end + 1, n));
}

// Code points of `a` equal to those of `b` at the same place, for choosing
// among candidates without counts.
int Likeness(std::string_view a, std::string_view b) {
    int same = 0;
    std::size_t i = 0, j = 0, n = 0, m = 0;
    while (i < a.size() && j < b.size()) {
        if (DecodeAt(a, i, n) == DecodeAt(b, j, m)) ++same;
        i += n;
        j += m;
    }
    return same;
}

// What the rules lose for sure, folded: ě, ť, ň, ď, ř, ú/ů and the foreign
// letters the forward rows flatten, w/v, j/y, q/kv. A candidate that differs
// from the word in more than that (ž for z, á for a, ...) needs counts a
// hundred times higher: the reverse rows restore those letters well.
std::string LossKey(std::string_view lower) {
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0, n = 0; i < lower.size(); i += n) {
        const char32_t c = DecodeAt(lower, i, n);
        switch (c) {
            case U'ě':
                out += 'e';
                break;
            case U'ť':
                out += 't';
                break;
            case U'ň':
            case U'ń':
                out += 'n';
                break;
            case U'ď':
                out += 'd';
                break;
            case U'ř':
            case U'ŕ':
                out += 'r';
                break;
            case U'ú':
                out += "ů";
                break;  // both come back from uuu as ů
            case U'ü':
                out += 'u';
                break;
            case U'ä':
                out += 'a';
                break;
            case U'ë':
                out += 'e';
                break;
            case U'ö':
            case U'ô':
                out += 'o';
                break;
            case U'ľ':
            case U'ĺ':
            case U'ł':
                out += 'l';
                break;
            case U'ş':
            case U'ś':
                out += 's';
                break;
            case U'ç':
            case U'ć':
                out += 'c';
                break;
            case U'ź':
                out += 'z';
                break;
            case 'w':
                out += 'v';
                break;
            case 'j':
                out += 'y';
                break;
            case 'q':
                out += "kv";
                break;
            default:
                out.append(lower.substr(i, n));
        }
    }
    return out;
}

constexpr double kUnlikelyChange = 100.0;
// The weight of a word neither the dictionary nor the counts know (a name,
// a foreign word), against the one count every candidate gets: it stays
// rather than have a letter the rules keep changed, unless the counts show
// the changed word five times or more ("demokritos" is not "démokritos").
constexpr double kUnknownWord = 5.0 / kUnlikelyChange;
// Most words of a line that, without a closing mark, reads as a heading.
constexpr int kHeadingWords = 6;

// The acronyms a text spells out: "dhcp (dynamic host configuration
// protocol)", "uefi („unified extensible firmware interface“)", "linux přes
// paralelní port (plip)". Each acronym in lower case, and per acronym the
// offsets of the words whose initials spell it.
struct SpelledOut {
    std::vector<std::string> acronyms;
    std::vector<std::vector<std::size_t>> words;
    // Words alone in brackets after a word ("... přes paralelní port
    // (plip)"), an acronym when neither source knows them.
    std::vector<std::string> bracketed;
};

// How far before an opening bracket words are looked at for an acronym.
constexpr std::size_t kSpelledReach = 240;

// A word of the text, or a mark other than white space (`mark` != 0).
struct Token {
    std::size_t at = 0;
    std::size_t size = 0;
    char32_t mark = 0;
    char initial = 0;  // a word's first letter as WordKey folds it
};

// Appends the tokens of text[from, to), their offsets in `text`.
void AppendTokens(std::string_view text, std::size_t from, std::size_t to,
                  std::deque<Token>& tokens) {
    for (std::size_t i = from, n = 0; i < to;) {
        const char32_t c = DecodeAt(text, i, n);
        if (IsSpace(text[i])) {
            ++i;
        } else if (!IsWordLetter(c)) {
            tokens.push_back({i, n, c, 0});
            i += n;
        } else {
            const std::size_t start = i;
            const std::string key = WordKey(text.substr(i, n));
            while (i < to && IsWordLetter(DecodeAt(text, i, n))) i += n;
            tokens.push_back({start, i - start, 0, key.empty() ? '\0' : key[0]});
        }
    }
}

// Whether `words` (in order) spell `letters` by their initials, a short
// word that does not ("of", "and") left out; the words that do are put in
// `used`. `last` must be the last word used.
bool Spells(std::string_view letters, const std::vector<const Token*>& words, std::size_t from,
            bool last, std::vector<std::size_t>& used) {
    if (letters.empty()) return !last || from == words.size();
    if (from == words.size()) return false;
    const Token& word = *words[from];
    if (word.initial == letters[0]) {
        used.push_back(word.at);
        if (Spells(letters.substr(1), words, from + 1, last, used)) return true;
        used.pop_back();
    }
    return word.size <= 3 && Spells(letters, words, from + 1, last, used);
}

// A mark that may end the spelled-out words inside the brackets: the
// closing bracket, or what follows them there (", tedy česky ...", " –
// víceúčelová ...").
bool EndsSpelling(char32_t mark) {
    return mark == ')' || mark == ',' || mark == ';' || mark == 0x2013 || mark == 0x2014 ||
           mark == 0x201C || mark == '"';
}

SpelledOut FindSpelledOut(std::string_view text) {
    SpelledOut found;
    const auto acronym_letters = [&](const Token& t, std::size_t least) {
        std::string letters;
        if (t.mark || t.size < least || t.size > 6) return letters;
        for (const char c : text.substr(t.at, t.size)) {
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower < 'a' || lower > 'z') return std::string();
            letters += WordKey(std::string_view(&lower, 1));
        }
        return letters.size() == t.size ? letters : std::string();
    };
    const auto add = [&](const Token& acronym, std::vector<std::size_t> used) {
        found.acronyms.push_back(LowerWord(text.substr(acronym.at, acronym.size)));
        found.words.push_back(std::move(used));
    };
    std::vector<const Token*> words;
    std::vector<std::size_t> used;
    // Only the words around each opening bracket are looked at: a window
    // of a few hundred bytes, from and to white space, moved along the text
    // (each byte is read once).
    std::deque<Token> tokens;
    std::size_t scanned = 0;  // the text is in `tokens` up to here
    for (std::size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        std::size_t from = open > kSpelledReach ? open - kSpelledReach : 0;
        while (from > 0 && from < open && !IsSpace(text[from])) ++from;
        std::size_t to = std::min(text.size(), open + 2 * kSpelledReach);
        while (to < text.size() && !IsSpace(text[to])) ++to;
        if (scanned < from) {
            tokens.clear();
            scanned = from;
        }
        if (scanned < to) {
            AppendTokens(text, scanned, to, tokens);
            scanned = to;
        }
        while (!tokens.empty() && tokens.front().at < from) tokens.pop_front();
        std::size_t k = 0;
        while (k < tokens.size() && tokens[k].at != open) ++k;
        if (k == 0 || k + 1 >= tokens.size()) continue;
        --k;
        // "dhcp (dynamic host configuration protocol)": the words in the
        // brackets spell the one before them, up to a closing mark.
        if (tokens[k + 1].mark == '(') {
            const std::string letters = acronym_letters(tokens[k], 2);
            std::size_t m = k + 2;
            if (m < tokens.size() && (tokens[m].mark == 0x201E || tokens[m].mark == '"')) ++m;
            words.clear();
            for (; !letters.empty() && m < tokens.size() && words.size() < 2 * letters.size() + 2;
                 ++m) {
                if (tokens[m].mark == 0) {
                    words.push_back(&tokens[m]);
                    // Try the words up to here when a closing mark follows.
                    if (m + 1 < tokens.size() && EndsSpelling(tokens[m + 1].mark)) {
                        used.clear();
                        if (Spells(letters, words, 0, true, used)) {
                            add(tokens[k], used);
                            break;
                        }
                    }
                } else if (tokens[m].mark != '-' && tokens[m].mark != ',') {
                    break;
                }
            }
        }
        // "linux přes paralelní port (plip)": the words before the brackets
        // spell the one alone in them (three letters or more).
        ++k;
        if (k + 2 < tokens.size() && tokens[k + 2].mark == ')') {
            const std::string letters = acronym_letters(tokens[k + 1], 3);
            if (letters.empty()) continue;
            if (tokens[k - 1].mark == 0) {
                found.bracketed.push_back(
                    LowerWord(text.substr(tokens[k + 1].at, tokens[k + 1].size)));
            }
            std::vector<const Token*> backward;
            for (std::size_t m = k; m-- > 0 && backward.size() < 2 * letters.size() + 2;) {
                if (tokens[m].mark == 0) {
                    backward.push_back(&tokens[m]);
                    words.assign(backward.rbegin(), backward.rend());
                    used.clear();
                    if (Spells(letters, words, 0, true, used)) {
                        add(tokens[k + 1], used);
                        break;
                    }
                } else if (tokens[m].mark != '-') {
                    break;
                }
            }
        }
    }
    return found;
}

// The words of one text as written -> what they are mended to: open
// addressing over a power-of-two table of hashes, the words' bytes in one
// buffer. A text repeats its words; this is looked up once per word.
template <class Value>
class WordMemo {
public:
    static std::uint64_t Hash(std::string_view word) noexcept {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (const char c : word) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        return h ^ (h >> 29);
    }
    const Value* Find(std::string_view word, std::uint64_t hash) const noexcept {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.value) return nullptr;
            if (slot.hash == hash &&
                std::string_view(words_.data() + slot.offset, slot.size) == word) {
                return slot.value;
            }
        }
    }
    void Insert(std::string_view word, std::uint64_t hash, const Value* value) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        Place({hash, static_cast<std::uint32_t>(words_.size()),
               static_cast<std::uint32_t>(word.size()), value});
        words_.append(word);
        ++used_;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        const Value* value = nullptr;
    };
    void Place(const Slot& entry) noexcept {
        std::size_t i = entry.hash & mask_;
        while (slots_[i].value) i = (i + 1) & mask_;
        slots_[i] = entry;
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.value) Place(slot);
        }
    }
    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    std::size_t mask_ = 1023;
    std::size_t used_ = 0;
    std::string words_;
};

}  // namespace

Mender::Mender(const FormSource& forms, const WordCounts& counts,
               const CompiledVocabulary& vocabulary)
    : forms_(forms),
      counts_(counts),
      forward_(vocabulary.Forward()),
      reverse_(vocabulary.Reverse()) {
    // All words in one text, one a line between spaces, as a word stands in
    // a sentence (rows such as " de " -> " jde " and "tedy " -> "teda " want
    // them): the rows hold no line break, so lines stay lines and one run of
    // each table does the whole list.
    std::string joined;
    for (const std::string_view word : counts_.Words()) {
        joined += ' ';
        joined.append(word);
        joined += " \n";
    }
    const std::string damaged =
        ApplyRules(ApplyRules(joined, vocabulary.Forward()), vocabulary.Reverse());
    std::size_t start = 0;
    for (const std::string_view word : counts_.Words()) {
        const std::size_t eol = damaged.find('\n', start);
        if (eol == std::string::npos) break;
        std::string_view trip(damaged.data() + start, eol - start);
        start = eol + 1;
        while (!trip.empty() && trip.front() == ' ') trip.remove_prefix(1);
        while (!trip.empty() && trip.back() == ' ') trip.remove_suffix(1);
        if (trip != word) round_trips_.emplace(WordKey(trip), RoundTrip{word, std::string(trip)});
    }
    // Abbreviations whose round trip is another word, by that word.
    for (const std::string_view abbreviation : kAbbreviations) {
        const std::string trip =
            ApplyRules(ApplyRules(" (" + std::string(abbreviation) + ". a\n", vocabulary.Forward()),
                       vocabulary.Reverse());
        const std::size_t from = trip.find('(') + 1, stop = trip.find('.');
        if (from == 0 || stop == std::string::npos || stop < from) continue;
        const std::string word = trip.substr(from, stop - from);
        if (word != abbreviation && !IsAbbreviation(word))
            damaged_abbreviations_.emplace(word, abbreviation);
    }
    // The smileys and babble phrases as the reverse rows give them back.
    for (const auto* list : {&vocabulary.Smileys(), &vocabulary.Babble()}) {
        for (const std::string& piece : *list) {
            std::string restored = ApplyRules(LowerWord(piece), vocabulary.Reverse());
            while (!restored.empty() && IsSpace(restored.back())) restored.pop_back();
            while (!restored.empty() && IsSpace(restored.front())) restored.erase(0, 1);
            if (!restored.empty()) appended_.push_back(std::move(restored));
        }
    }
    std::sort(appended_.begin(), appended_.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    appended_.erase(std::unique(appended_.begin(), appended_.end()), appended_.end());
    for (const std::string& piece : appended_) {
        // Its last byte, and for an ASCII letter the capital's: a line that
        // ends in none of them ends in nothing appended.
        const auto last = static_cast<unsigned char>(piece.back());
        appended_ends_[last] = true;
        if (last >= 'a' && last <= 'z')
            appended_ends_[static_cast<unsigned char>(last - 'a' + 'A')] = true;
    }
    // A smiley and a phrase after it, and the space before each.
    appended_tail_ = appended_.empty() ? 0 : appended_[0].size() * 2 + 2;
    // The first word of each babble phrase as the reverse rows give it back.
    for (const std::string& phrase : vocabulary.Babble()) {
        const std::string restored = ApplyRules(LowerWord(phrase), vocabulary.Reverse());
        std::size_t from = 0, n = 0;
        while (from < restored.size() && !IsWordLetter(DecodeAt(restored, from, n))) from += n;
        std::size_t to = from;
        while (to < restored.size() && IsWordLetter(DecodeAt(restored, to, n))) to += n;
        // A word of one or two letters ("i", "já") ends too many words to
        // be split off.
        const std::string first = restored.substr(from, to - from);
        if (LetterCount(first) >= 3) babble_starts_.push_back(first);
    }
    // Capitalised words of the counts by their first letter.
    std::unordered_map<std::string, std::uint64_t> starting;
    for (const std::string_view word : counts_.Words()) {
        std::size_t n = 0;
        DecodeAt(word, 0, n);
        if (n < word.size())
            starting[std::string(word.substr(0, n))] += counts_.Find(word)->capitalised;
    }
    std::unordered_map<std::string, std::uint64_t> best;
    for (const auto& [letter, capitalised] : starting) {
        const std::string key = LossKey(letter);
        auto [it, added] = best.emplace(key, capitalised);
        if (added || capitalised > it->second ||
            (capitalised == it->second && UpperWord(letter) < initials_[key])) {
            it->second = capitalised;
            initials_[key] = UpperWord(letter);
        }
    }
}

std::size_t Mender::AppendedAt(std::string_view line) const {
    while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
    if (line.empty() || !appended_ends_[static_cast<unsigned char>(line.back())])
        return line.size();
    // The end of the line in lower case, from the start of a character.
    std::size_t from = line.size() > appended_tail_ ? line.size() - appended_tail_ : 0;
    while (from < line.size() && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) ++from;
    std::string tail = LowerWord(line.substr(from));
    std::size_t at = line.size();
    for (bool found = true; found;) {
        found = false;
        for (const std::string& piece : appended_) {
            if (tail.size() <= piece.size() || !tail.ends_with(piece) ||
                tail[tail.size() - piece.size() - 1] != ' ') {
                continue;
            }
            tail.resize(tail.size() - piece.size());
            while (!tail.empty() && tail.back() == ' ') tail.pop_back();
            at = from + tail.size();
            found = true;
            break;
        }
    }
    return at;
}

std::size_t Mender::GlueAt(std::string_view lower) const {
    std::size_t best = 0;
    for (const std::string& start : babble_starts_) {
        if (lower.size() <= start.size() || !lower.ends_with(start)) continue;
        const std::size_t at = lower.size() - start.size();
        const std::string_view first = lower.substr(0, at);
        std::vector<std::string> forms;
        if (!counts_.Find(first)) forms_.Forms(WordKey(first), forms);
        if ((counts_.Find(first) || !forms.empty()) && (best == 0 || at < best)) best = at;
    }
    return best;
}

std::string Mender::InflectedSpelling(std::string_view lower) const {
    // Endings of nouns, and of adjectives made from an acronym ("DOSové";
    // "windowsové" stays in lower case).
    static constexpr std::string_view kNounEndings[] = {"u",  "a",  "e",   "y",  "ů",
                                                        "em", "ům", "ech", "ovi"};
    static constexpr std::string_view kAdjectiveEndings[] = {"ové",  "ový",  "ová",  "ového",
                                                             "ovém", "ovým", "ovou", "ových"};
    const auto stem_of = [&](std::string_view ending) -> std::string {
        if (lower.size() < ending.size() + 3 || !lower.ends_with(ending)) return {};
        const std::string_view stem = lower.substr(0, lower.size() - ending.size());
        if (!counts_.Find(stem)) return {};  // "brltty" is no "brltt" with an ending
        const Choice stem_choice = Choose(stem);
        if (stem_choice.keep || stem_choice.split || stem_choice.spelling_lower != stem ||
            stem_choice.spelling == stem) {
            return {};
        }
        return stem_choice.spelling;
    };
    for (const std::string_view ending : kNounEndings) {
        const std::string stem = stem_of(ending);
        if (!stem.empty()) return stem + std::string(ending);
    }
    for (const std::string_view ending : kAdjectiveEndings) {
        const std::string stem = stem_of(ending);
        if (!stem.empty() && stem == UpperWord(stem)) return stem + std::string(ending);
    }
    return {};
}

Mender::Choice Mender::Choose(std::string_view lower) const {
    const std::string key = WordKey(lower);
    std::vector<std::string> spellings;
    forms_.Forms(key, spellings);
    // Lower case -> how the dictionary spells it when it never writes it in
    // lower case ("" when it does, or when it is not a dictionary form).
    struct Candidate {
        std::string lower;
        std::string spelling;
        bool in_dictionary = false;
        bool damaged_to_word = false;      // its round trip gives exactly the word
        bool unknown = false;              // the word itself, known to neither source
        bool dictionary_capitals = false;  // the dictionary has it in capitals too ("CD")
        std::uint32_t count = 0;
        double score = 0;
    };
    std::vector<Candidate> candidates;
    auto add = [&](std::string_view word, std::string_view spelling, bool in_dictionary) {
        std::string low = LowerWord(word);
        auto found = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const Candidate& c) { return c.lower == low; });
        const bool capitals = in_dictionary && spelling.size() > 1 && spelling == UpperWord(low);
        if (found == candidates.end()) {
            candidates.push_back({low, std::string(spelling), in_dictionary, false, false, capitals,
                                  counts_.Count(low), 0});
            return;
        }
        found->dictionary_capitals |= capitals;
        if (in_dictionary && (!found->in_dictionary || spelling == low)) found->spelling = spelling;
        found->in_dictionary |= in_dictionary;
    };
    for (const std::string& spelling : spellings) add(spelling, spelling, true);
    const auto [first, last] = round_trips_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        add(it->second.word, it->second.word, false);
        if (it->second.damaged == lower) {
            const std::string word(it->second.word);
            for (Candidate& c : candidates) c.damaged_to_word |= c.lower == word;
        }
    }
    if (counts_.Find(lower)) add(lower, lower, false);

    Choice choice;
    if (candidates.empty()) {
        choice.unknown = true;
        choice.split = GlueAt(lower);
        if (!choice.split && IsAcronymLike(lower)) {
            choice.keep = false;
            choice.reason = "no vowel: an acronym";
            choice.candidates = "no candidate";
            choice.spelling = choice.capitalised = UpperWord(lower);
            choice.spelling_lower = lower;
            choice.in_capitals = true;
        } else if (!choice.split) {
            std::string inflected = InflectedSpelling(lower);
            if (!inflected.empty()) {
                choice.keep = false;
                choice.reason = "a known word with a Czech ending";
                choice.candidates = "no candidate";
                choice.capitalised = CapitaliseWord(inflected);
                choice.spelling_lower = lower;
                choice.in_capitals = inflected == UpperWord(inflected);
                choice.spelling = std::move(inflected);
            }
        }
        return choice;
    }
    // With no counts to go by, a candidate whose own round trip gives the
    // word is as likely as one the rules lose letters of ("prémíi" is what
    // the rules make of "prémií").
    const bool uncounted = std::all_of(candidates.begin(), candidates.end(),
                                       [](const Candidate& c) { return c.count == 0; });
    // The word itself stays a choice though neither source knows it.
    if (std::none_of(candidates.begin(), candidates.end(),
                     [&](const Candidate& c) { return c.lower == lower; })) {
        candidates.push_back(
            {std::string(lower), std::string(lower), false, false, true, false, 0, 0});
    }
    // Every candidate counts once more than the table says: a form the
    // sources happen to lack ("smrti" beside "smrtí") is rare, not
    // impossible.
    const std::string loss_key = LossKey(lower);
    std::vector<bool> trips(candidates.size());
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        Candidate& c = candidates[k];
        trips[k] =
            uncounted && !c.unknown && ApplyRules(ApplyRules(c.lower, forward_), reverse_) == lower;
        if (c.unknown) {
            c.score = kUnknownWord;
        } else if (c.damaged_to_word || trips[k] || LossKey(c.lower) == loss_key) {
            c.score = c.count + 1.0;
        } else {
            c.score = (c.count + 1.0) / kUnlikelyChange;
        }
    }
    const auto rank = [&](std::size_t k) {
        const Candidate& x = candidates[k];
        return std::make_tuple(x.score, static_cast<bool>(trips[k]), x.lower == lower,
                               Likeness(x.lower, lower));
    };
    std::size_t chosen = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        if (rank(k) > rank(chosen)) chosen = k;
    }
    const Candidate* best = &candidates[chosen];
    const auto ascii = [](std::string_view w) {
        return std::all_of(w.begin(), w.end(), [](char ch) { return (ch & 0x80) == 0; });
    };
    std::string czech;
    if (!best->unknown && !(best->in_dictionary && best->spelling == best->lower) &&
        ascii(best->lower)) {
        std::uint32_t czech_count = 0;
        for (const Candidate& c : candidates) {
            if (c.in_dictionary && c.count > czech_count && c.count * 10 >= best->count &&
                !ascii(c.lower) && LossKey(c.lower) == LossKey(best->lower)) {
                czech = c.lower;
                czech_count = c.count;
            }
        }
    }
    choice.unknown = best->unknown;
    if (best->unknown) {
        choice.split = GlueAt(lower);
        if (choice.split) return choice;
    }
    choice.keep = false;
    if (best->count > 0) {
        choice.reason = "most frequent";
    } else if (best->lower == lower) {
        choice.reason = "the word itself";
    } else if (trips[chosen]) {
        choice.reason = "its round trip gives the word";
    } else {
        choice.reason = "spelt most alike";
    }
    choice.spelling = best->lower;
    const WordCount* counted = counts_.Find(best->lower);
    const bool dictionary_lower = best->in_dictionary && best->spelling == best->lower;
    if (!dictionary_lower && counted && counted->upper >= 2 &&
        counted->upper * 2 > counted->lower + counted->capitalised + counted->upper) {
        // Not a lower-case dictionary word, and the texts write it mostly in
        // capitals: "RAID", "MB" (though the dictionary has "Mb"; "pravda"
        // stays, whatever a manual shouts).
        choice.spelling = UpperWord(best->lower);
    } else if (best->dictionary_capitals && counted &&
               counted->upper * 4 >= counted->lower + counted->upper) {
        // An acronym the dictionary has beside a lower-case word, and the
        // texts write in capitals a quarter of the time or more ("CD" beside
        // the command "cd", "PC").
        choice.spelling = UpperWord(best->lower);
    } else if (best->in_dictionary && !dictionary_lower &&
               !(counted && counted->lower > counted->capitalised + counted->upper)) {
        // Only capitalised in the dictionary, and the texts do not write it
        // mostly in lower case ("Praha" does, "apt" and "is" stay).
        choice.spelling = best->spelling;
    } else if (counted && (counted->capitalised * 2 > counted->count ||
                           (!dictionary_lower && counted->capitalised * 4 > counted->count &&
                            counted->capitalised > 3 * (counted->lower + counted->upper)))) {
        // Capitalised in most of all counts; or, for a word the dictionary
        // does not spell in lower case, capitalised three times as often as
        // not in the counted texts and in a quarter of all counts ("Debian",
        // "Python"; not "najít", which the manuals capitalise on buttons,
        // nor "session", an English word they write either way).
        choice.spelling = CapitaliseWord(best->lower);
    }
    choice.capitalised = CapitaliseWord(choice.spelling);
    choice.spelling_lower = best->lower;
    if (best->unknown && IsAcronymLike(lower)) {
        choice.reason = "no vowel: an acronym";
        choice.spelling = choice.capitalised = UpperWord(lower);
    }
    if (best->unknown) {
        std::string inflected = InflectedSpelling(lower);
        if (!inflected.empty()) {
            choice.reason = "a known word with a Czech ending";
            choice.spelling = std::move(inflected);
            choice.capitalised = CapitaliseWord(choice.spelling);
        }
    }
    choice.in_capitals = choice.spelling == UpperWord(choice.spelling);
    if (counted && counted->upper >= 2 &&
        counted->upper * 2 > counted->lower + counted->capitalised + counted->upper) {
        choice.key_name = UpperWord(best->lower);
    } else if (!(dictionary_lower && counted &&
                 counted->lower > counted->capitalised + counted->upper) &&
               LetterCount(best->lower) >= 2) {
        choice.key_name = choice.capitalised;
    }
    if (!czech.empty() && choice.spelling == best->lower) choice.czech = std::move(czech);
    choice.in_dictionary = best->in_dictionary;
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(b.count, a.lower) < std::tie(a.count, b.lower);
    });
    for (const Candidate& c : candidates) {
        if (!choice.candidates.empty()) choice.candidates += ", ";
        choice.candidates += c.lower + " " + std::to_string(c.count);
    }
    return choice;
}

std::string Mender::Mend(std::string_view text, std::string* explain) const {
    // Choices by lower-case word, and the words as written that came to them.
    std::deque<Choice> choices;
    WordMemo<Choice> memo;
    const auto lookup = [&](std::string_view word) -> const Choice& {
        const std::uint64_t hash = WordMemo<Choice>::Hash(word);
        const Choice* known = memo.Find(word, hash);
        if (!known) {
            const std::string lower = LowerWord(word);
            const std::uint64_t lower_hash = WordMemo<Choice>::Hash(lower);
            known = memo.Find(lower, lower_hash);
            if (!known) {
                known = &choices.emplace_back(Choose(lower));
                memo.Insert(lower, lower_hash, known);
            }
            if (lower != word) memo.Insert(word, hash, known);
        }
        return *known;
    };
    // An acronym the text spells out is in capitals wherever the text uses
    // it; the words that spell it are capitalised unless all are Czech
    // ("Dynamic Host Configuration Protocol", "paralelní port").
    std::vector<std::size_t> spelling_words;
    {
        const SpelledOut spelled = FindSpelledOut(text);
        const auto add_acronym = [&](const std::string& lower, bool spelled_out) {
            const std::uint64_t hash = WordMemo<Choice>::Hash(lower);
            if (memo.Find(lower, hash)) return;
            Choice acronym = Choose(lower);
            if (!spelled_out && !acronym.unknown) return;
            acronym.keep = false;
            acronym.split = 0;
            acronym.czech.clear();
            acronym.spelling = acronym.capitalised = acronym.key_name = UpperWord(lower);
            acronym.spelling_lower = lower;
            acronym.in_capitals = true;
            acronym.reason = spelled_out ? "an acronym the text spells out"
                                         : "an acronym alone in brackets after a word";
            if (acronym.candidates.empty()) acronym.candidates = "no candidate";
            memo.Insert(lower, hash, &choices.emplace_back(std::move(acronym)));
        };
        for (const std::string& lower : spelled.acronyms) add_acronym(lower, true);
        for (const std::string& lower : spelled.bracketed) add_acronym(lower, false);
        const auto word_at = [&](std::size_t at) {
            std::size_t end = at, n = 0;
            while (end < text.size() && IsWordLetter(DecodeAt(text, end, n))) end += n;
            return text.substr(at, end - at);
        };
        for (const std::vector<std::size_t>& words : spelled.words) {
            if (std::any_of(words.begin(), words.end(),
                            [&](std::size_t at) { return !lookup(word_at(at)).in_dictionary; })) {
                spelling_words.insert(spelling_words.end(), words.begin(), words.end());
            }
        }
        std::sort(spelling_words.begin(), spelling_words.end());
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    bool sentence_start = true;  // the next word begins a sentence
    std::string_view last_word;  // the last word, as written
    bool czech_word = false;     // it is a word of the Czech dictionary
    bool in_code = false;        // inside a quoted piece of code
    // The last word was the word for a key or for a button: the next one
    // names the key or labels the button.
    bool after_key = false, after_button = false;
    // The last word was a name's initial or a word capitalised as a name
    // away from a sentence start: a word neither source knows after it is a
    // surname ("J. Novák", "Sven Rudolph").
    bool after_name = false;
    bool ended = false;  // a sentence end seen, waiting for white space
    int newlines = 0;
    // The words of the line so far, and its last character other than white
    // space ('a' for a letter): a line that ends in a colon, and a short line
    // without a closing mark (a heading, a title, a signature), are followed
    // by a sentence start.
    int line_words = 0;
    char32_t line_last = 0;
    // The line begins with a section number: a heading, whatever its length.
    bool line_numbered = false;
    // The line so far is one mark repeated ("=====", "-----", "*****"): it
    // underlines a heading, whatever its length; 0 once it is anything else.
    char32_t line_mark = 0;
    int line_marks = 0;
    // Where the smileys and phrases appended to the line's message begin
    // (npos: not worked out yet); what they end with says nothing of the
    // line's own end, so the state before them is kept for it.
    std::size_t appended_at = std::string_view::npos;
    bool in_appended = false;
    struct LineState {
        bool sentence_start, ended;
        int line_words;
        char32_t line_last;
    } before_appended{};
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            const std::size_t from = i;
            for (; i < text.size() && IsSpace(text[i]); ++i) {
                if (text[i] == '\n' && in_appended) {
                    sentence_start = before_appended.sentence_start;
                    ended = before_appended.ended;
                    line_words = before_appended.line_words;
                    line_last = before_appended.line_last;
                    in_appended = false;
                }
                if (ended) sentence_start = true;
                if (text[i] != '\n') continue;
                appended_at = std::string_view::npos;
                if (++newlines >= 2) {
                    sentence_start = true;
                    in_code = false;
                }
                if (line_last == ':' || line_numbered || (line_words == 0 && line_marks >= 3) ||
                    (line_words > 0 && line_words <= kHeadingWords && line_last == 'a')) {
                    sentence_start = true;
                }
                line_words = 0;
                line_last = 0;
                line_numbered = false;
                line_mark = 0;
                line_marks = 0;
            }
            out.append(text.substr(from, i - from));
            continue;
        }
        newlines = 0;
        std::size_t end = i;
        while (end < text.size() && !IsSpace(text[end])) ++end;
        const std::string_view chunk = text.substr(i, end - i);
        if (appended_at == std::string_view::npos) {
            std::size_t line_end = text.find('\n', i);
            if (line_end == std::string_view::npos) line_end = text.size();
            appended_at = i + AppendedAt(text.substr(i, line_end - i));
        }
        if (!in_appended && i >= appended_at) {
            before_appended = {sentence_start, ended, line_words, line_last};
            in_appended = true;
        }
        // The number of a heading ("1 Úvod", "2.3 Nastavení" over a line
        // of "====") leaves the title's first word a sentence start.
        bool heading_number = false;
        if (line_words == 0 && line_last == 0) {
            if (IsSectionLabel(chunk)) line_numbered = true;
            heading_number =
                line_numbered ||
                (std::all_of(chunk.begin(), chunk.end(),
                             [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; }) &&
                 IsUnderlined(text, end));
        }
        // A path: its words stay in lower case.
        // (after an opening quote or bracket: "‘/etc/fstab’", "(/dev/sda)").
        std::string_view bare = chunk;
        for (const std::string_view opening :
             {"\u2018", "\u201E", "\u201C", "(", "[", "\"", "'", "`"}) {
            if (bare.starts_with(opening)) {
                bare.remove_prefix(opening.size());
                break;
            }
        }
        const bool path = bare.starts_with('/') || bare.starts_with("~/");
        const bool option = bare.size() > 1 && bare[0] == '-' &&
                            ((bare[1] >= 'a' && bare[1] <= 'z') || bare.starts_with("--"));
        if (IsLinkLike(chunk)) {
            out.append(chunk);
            line_last = '/';
            line_marks = -1;
            sentence_start = false;
            // A full stop after a link ends the sentence.
            ended = chunk.back() == '.' || chunk.back() == '!' || chunk.back() == '?';
            i = end;
            continue;
        }
        std::size_t p = 0, n = 0;
        char32_t previous = 0;
        char32_t previous_joiner = 0;    // a character between two words
        bool previous_capitals = false;  // the word before it was written with capitals
        while (p < chunk.size()) {
            char32_t c = DecodeAt(chunk, p, n);
            if (!IsWordLetter(c)) {
                // A full stop before letters, after a word or a digit or at
                // the start, joins a file name or its extension (".icc",
                // "foto-001.jpg").
                previous_joiner =
                    previous == 'a' ||
                            (c == '.' && (p == 0 || (previous >= '0' && previous <= '9')))
                        ? c
                        : 0;
                if (line_words == 0 && line_marks >= 0) {
                    if (line_marks == 0 && IsUnderlineMark(c)) line_mark = c;
                    line_marks = c == line_mark ? line_marks + 1 : -1;
                }
                if (c == '.' && previous == 'a' && IsAbbreviation(last_word)) {
                    ended = false;  // "např. když"
                } else if (c == '.' || c == '!' || c == '?' || c == 0x2026) {
                    ended = true;
                } else if (c != '"' && c != '\'' && c != ')' && c != 0x201C && c != 0x00BB &&
                           c != 0x201D) {
                    ended = false;
                }
                if (c >= '0' && c <= '9' && !heading_number) sentence_start = false;
                if (c != '"' && c != 0x201E && c != 0x201C && c != '<')
                    after_key = after_button = false;
                if (c != '.' || !after_name) after_name = false;
                // Code, a command or a file name quoted as a manual quotes
                // them: ‘...’ or `...'.
                if ((c == 0x2018 || c == '`') && previous != 'a' && !in_code) {
                    in_code = IsQuotedCode(text, i + p + n, c == '`' ? "'" : "\u2019");
                } else if (in_code && (c == 0x2019 || c == '\'')) {
                    in_code = false;
                }
                // A quotation of more than one word opened with „ or " is a
                // title or a sentence: its first word takes a capital ("viz
                // „Příprava souborů“"); a quoted word stays ("„newt“").
                if ((c == 0x201E && chunk.find("\u201C", p) == std::string_view::npos) ||
                    (c == '"' && p == 0 && chunk.find('"', 1) == std::string_view::npos)) {
                    sentence_start = true;
                }
                out.append(chunk.substr(p, n));
                previous = c;
                line_last = c;
                p += n;
                continue;
            }
            const std::size_t word_start = p;
            while (p < chunk.size() && IsWordLetter(c = DecodeAt(chunk, p, n))) p += n;
            const std::string_view word = chunk.substr(word_start, p - word_start);
            const bool joined = IsDigitLike(previous) || (p < chunk.size() && IsDigitLike(c));
            std::size_t letter_size = 0;
            DecodeAt(word, 0, letter_size);
            if (!joined && word.size() == letter_size && previous != '.' && p + 1 == chunk.size() &&
                chunk[p] == '.' && IsInitialFollowed(text, end)) {
                const auto initial = initials_.find(LossKey(LowerWord(word)));
                if (initial != initials_.end()) {
                    sentence_start = false;
                    after_name = true;
                    previous = 'a';
                    line_last = 'a';
                    ++line_words;
                    out.append(initial->second);
                    if (explain && initial->second != word) {
                        *explain += std::string(word) + " -> " + initial->second +
                                    ": (initial of a name)\n";
                    }
                    continue;
                }
            }
            const bool at_start = sentence_start;
            const bool spells_acronym =
                !spelling_words.empty() &&
                std::binary_search(spelling_words.begin(), spelling_words.end(), i + word_start);
            const bool names_key = std::exchange(after_key, false);
            const bool labels_button = std::exchange(after_button, false);
            const bool names_person = std::exchange(after_name, false);
            sentence_start = false;
            ended = false;
            previous = 'a';
            line_last = 'a';
            ++line_words;
            // The letter of a section number is a capital ("viz D.2").
            const bool label = word.size() == letter_size && p + 1 < chunk.size() &&
                               chunk[p] == '.' && chunk[p + 1] >= '0' && chunk[p + 1] <= '9';
            if (label) {
                out.append(UpperWord(word));
                sentence_start = heading_number;
                continue;
            }
            // An abbreviation the rules turned into another word ("tj." ->
            // "ty."), where an abbreviation stands, before a word.
            if (!joined && IsAbbreviationPlace(text, i, chunk, word_start, p) &&
                IsInitialFollowed(text, end)) {
                const auto damaged = damaged_abbreviations_.find(LowerWord(word));
                if (damaged != damaged_abbreviations_.end()) {
                    const std::string mended =
                        at_start ? CapitaliseWord(damaged->second) : damaged->second;
                    out.append(mended);
                    last_word = damaged->second;
                    if (explain) {
                        *explain += std::string(word) + " -> " + mended +
                                    ": (an abbreviation, before a word)\n";
                    }
                    continue;
                }
            }
            last_word = word;
            if (!joined && IsModifierLetter(chunk, word_start, p)) {
                out.append(UpperWord(word));
                continue;
            }
            if (joined) {
                // Run together with digits: left as it is, bar an acronym the
                // texts write in capitals ("50MB", "IPv6" stays "ipv6") and a
                // function key ("F1" to "F12").
                const Choice& choice = lookup(word);
                if (IsFunctionKey(chunk, word_start, p)) {
                    out += 'F';
                } else if (!choice.keep && word.size() > letter_size && choice.in_capitals) {
                    out.append(choice.spelling);
                } else {
                    out.append(word);
                }
                continue;
            }
            const Choice& choice = lookup(word);
            if (!choice.keep && !choice.split) {
                after_key = IsKeyWord(choice.spelling_lower);
                after_button = IsButtonWord(choice.spelling_lower);
            }
            if (choice.split) {
                // Two words the reverse rows ran together where they took
                // out a smiley: mended apart, a space between.
                const std::string_view second = word.substr(choice.split);
                const Choice& a = lookup(word.substr(0, choice.split));
                const Choice& b = lookup(second);
                std::string mended = a.keep     ? std::string(word.substr(0, choice.split))
                                     : at_start ? a.capitalised
                                                : a.spelling;
                mended += ' ';
                mended += b.keep ? std::string(second) : b.spelling;
                out.append(mended);
                if (explain) *explain += std::string(word) + " -> " + mended + ": (run together)\n";
                continue;
            }
            if (choice.keep) {
                // Unknown, as written; a capital at a sentence start and
                // after a name.
                after_name = names_person && LowerWord(word) == word;
                if ((at_start || names_person || spells_acronym) && LowerWord(word) == word) {
                    out.append(CapitaliseWord(word));
                } else {
                    out.append(word);
                }
                continue;
            }
            // A word of a path or a host name stays in lower case
            // ("/dev/sda", "lists.debian.org"); so does one joined by a
            // hyphen ("debian-installer"), bar an acronym ("CD-ROM") or a
            // sentence start ("Chceš-li").
            const char32_t before = std::exchange(previous_joiner, 0);
            std::size_t next_size = 0;
            // A hyphen ending the line's last token joins a name broken
            // over two lines ("debian-").
            const char32_t after =
                (p + 1 < chunk.size() && IsWordLetter(DecodeAt(chunk, p + 1, next_size))) ||
                        (p + 1 == chunk.size() && chunk[p] == '-' &&
                         (end == text.size() || text[end] == '\n'))
                    ? static_cast<unsigned char>(chunk[p])
                    : 0;
            // Also the words of an option ("--no-cd"), and of a setting
            // and its value ("auto=true", "tasksel:tasksel/first").
            const bool in_host = path || option || before == '.' || after == '.' || before == '=' ||
                                 after == '=' || before == ':' || after == ':';
            const bool in_name = in_host || IsNameJoiner(before) || IsNameJoiner(after);
            // An acronym joined by a hyphen or a slash to a word in lower case
            // is part of a name ("gnome-help", "preseed/url"); one joined to a
            // word with capitals stays ("CD-ROM", "CD/DVD", "GNU/Linux").
            const auto acronym_joiner = [](char32_t j) { return j == '-' || j == '/'; };
            bool lone_acronym = false;
            if (choice.in_capitals && (acronym_joiner(before) || acronym_joiner(after))) {
                std::size_t next_end = p + 1, m = 0;
                while (next_end < chunk.size() && IsWordLetter(DecodeAt(chunk, next_end, m)))
                    next_end += m;
                const Choice* next = acronym_joiner(after)
                                         ? &lookup(chunk.substr(p + 1, next_end - p - 1))
                                         : nullptr;
                const bool next_capitals =
                    next && !next->keep && !next->split && next->spelling != next->spelling_lower;
                lone_acronym = !(acronym_joiner(before) && previous_capitals) && !next_capitals;
            }
            // The keys of a shortcut are capitalised ("Ctrl+Alt+Tab", "Super+Page").
            const bool key = (before == '+' || after == '+') && !in_host && !in_code;
            // The name of a key after the word for key ("klávesu Super"),
            // a label after the word for a button ("tlačítko Použít").
            const std::string* named = nullptr;
            if (!in_name && !in_code && !at_start) {
                if (names_key && !choice.key_name.empty()) {
                    named = &choice.key_name;
                } else if (labels_button && choice.in_dictionary &&
                           IsLabelLike(choice.spelling_lower)) {
                    named = &choice.capitalised;
                }
            }
            if (!choice.czech.empty() && !in_name && !in_code &&
                (czech_word || CzechWordFollows(text, i + p, lookup))) {
                const std::string mended_czech =
                    at_start ? CapitaliseWord(choice.czech) : choice.czech;
                out.append(mended_czech);
                czech_word = true;
                if (explain) {
                    *explain += std::string(word) + " -> " + mended_czech + ": " +
                                choice.candidates + " (beside a Czech word)\n";
                }
                continue;
            }
            const std::string& mended = named                                ? *named
                                        : key                                ? choice.capitalised
                                        : in_host || lone_acronym || in_code ? choice.spelling_lower
                                        : at_start || spells_acronym         ? choice.capitalised
                                        : in_name && !choice.in_capitals     ? choice.spelling_lower
                                                                             : choice.spelling;
            previous_capitals = mended != choice.spelling_lower;
            after_name = !at_start && !named && !key && !in_name && !choice.in_capitals &&
                         mended == choice.spelling && mended != choice.spelling_lower;
            czech_word = choice.in_dictionary;
            out.append(mended);
            if (explain && mended != word) {
                *explain += std::string(word) + " -> " + mended + ": " + choice.candidates + " (" +
                            choice.reason + (at_start ? "; sentence start" : "") + ")\n";
            }
        }
        i = end;
    }
    return out;
}

}  // namespace roz::dictionary
