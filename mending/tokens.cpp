// SPDX-License-Identifier: MIT
#include "mending/tokens.h"

#include "mending/key.h"

namespace roz::mending {
namespace {

// Cuts the text into alternating runs of white space and other characters. A run that looks like a
// name is kept whole but for the marks at its ends; any other is scanned from left to right for an
// emoticon, a run of letters and digits, a mark, or else a single character. Every piece goes
// through Add in rising order with offsets into the whole text, so the pieces leave no gap. No
// mark here begins another, so their order in the table doesn't matter.
constexpr std::string_view kMarks[] = {",", ".",  "!", "?", ":", ";", "(",
                                       ")", "\"", "-", "„", "“", "–", "…"};

// Takes a decoded code point, not a byte: the no-break space 0xA0 is two bytes in UTF-8.
bool IsSpace(char32_t c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0;
}

bool IsDigit(char32_t c) noexcept { return c >= '0' && c <= '9'; }

bool IsAlnum(char32_t c) noexcept { return IsDigit(c) || IsWordLetter(c); }

// The size of the mark starting at `i`, or 0.
std::size_t MarkAt(std::string_view s, std::size_t i) noexcept {
    for (const std::string_view mark : kMarks)
        if (s.substr(i, mark.size()) == mark) return mark.size();
    return 0;
}

bool Contains(std::string_view set, char c) noexcept {
    return set.find(c) != std::string_view::npos;
}

// The code point at `i` of the chunk, or 0 past either end.
char32_t At(std::string_view s, std::size_t i) noexcept {
    if (i >= s.size()) return 0;
    std::size_t n = 0;
    return DecodeAt(s, i, n);
}

// The code point that ends just before `i`, or 0 at the start.
char32_t Before(std::string_view s, std::size_t i) noexcept {
    if (i == 0) return 0;
    // A character takes at most four bytes; a longer run of continuation
    // bytes is no character.
    std::size_t start = i - 1;
    for (int back = 0;
         back < 3 && start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80; ++back) {
        --start;
    }
    std::size_t n = 0;
    const char32_t c = DecodeAt(s, start, n);
    // The decoded character must end exactly at `i`. For a stray continuation byte after "a", the
    // walk back lands on "a", whose one byte ends too early, so the answer is 0xFFFD and not a
    // letter.
    return start + n == i ? c : 0xFFFD;
}

// The size of an emoticon starting at `i` of the chunk `s`, or 0. An
// emoticon ending in a letter or digit must not run on into another.
std::size_t EmoticonAt(std::string_view s, std::size_t i) noexcept {
    // Inside a word, "x", "<" or "^" starts no face, but ":", ";" and "=" may follow a letter
    // directly, as in "ahoj:D".
    if (IsAlnum(Before(s, i)) && s[i] != ':' && s[i] != ';' && s[i] != '=') return 0;
    std::size_t end = i;
    const char c = s[i];
    if (c == ':' || c == ';' || c == '=') {
        end = i + 1;
        if (end < s.size() && Contains("-'^", s[end])) ++end;
        const std::size_t mouth = end;
        while (end < s.size() && Contains("DPpOo()[]/\\|*3$@SsXxcC<>{}#&0b", s[end])) ++end;
        // Eyes without a mouth, such as ":" or ":-", are left to be read as marks.
        if (end == mouth) return 0;
        // ":" before a word is a colon ("Tip:Dnes"), not a face.
        if (IsWordLetter(static_cast<unsigned char>(s[end - 1])) && IsAlnum(At(s, end))) {
            return 0;
        }
        return end - i;
    }
    if (c == '<') {
        end = i + 1;
        if (end < s.size() && s[end] == '/') ++end;
        const std::size_t hearts = end;
        while (end < s.size() && s[end] == '3') ++end;
        return end > hearts && !IsAlnum(At(s, end)) ? end - i : 0;
    }
    if (c == 'x' || c == 'X') {
        end = i + 1;
        while (end < s.size() && (s[end] == 'd' || s[end] == 'D')) ++end;
        return end > i + 1 && !IsAlnum(At(s, end)) ? end - i : 0;
    }
    if (c == '^') {
        end = i + 1;
        if (end < s.size() && (s[end] == '_' || s[end] == '.')) ++end;
        if (end < s.size() && s[end] == '^') return end + 1 - i;
        return 0;
    }
    // o_O, X_x, -_-, T_T, ^_^
    constexpr std::string_view kEyes = "oO0xX-Tt><uU";
    if (Contains(kEyes, c) && i + 2 < s.size() && s[i + 1] == '_') {
        end = i + 1;
        while (end < s.size() && s[end] == '_') ++end;
        // Any number of underscores may lie between the eyes, so "-__-" is one piece too.
        if (end < s.size() && Contains(kEyes, s[end]) && !IsAlnum(At(s, end + 1))) {
            return end + 1 - i;
        }
    }
    return 0;
}

// A chunk of a link, an address, a path, a setting or a hashtag: a letter
// or digit on both sides of one of / \ _ = @ # . (or a scheme, "www.").
bool LooksLikeName(std::string_view s) noexcept {
    if (s.find("://") != std::string_view::npos || s.starts_with("www.") || s.starts_with("WWW.")) {
        return true;
    }
    // A file's extension or a hidden file: ".iso", ".bashrc".
    if (s.size() > 1 && s[0] == '.' && IsWordLetter(At(s, 1))) return true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!Contains("/\\_=@#.", s[i])) continue;
        const bool after = IsAlnum(At(s, i + 1));
        if (s[i] == '#' && after) return true;
        // A dot needs a letter after it, not just a digit: "debian.cz" is a name, while "3.14" is
        // left for the number scan in Chunk.
        if (after && IsAlnum(Before(s, i)) && (s[i] != '.' || IsWordLetter(At(s, i + 1)))) {
            return true;
        }
    }
    return false;
}

class Reader {
public:
    Reader(std::string_view text, std::vector<Token>& out) : text_(text), out_(out) {}

    // Joins a verbatim piece to the one before it when they touch, so a run of symbols added one
    // code point at a time becomes one token. Marks are never joined: "..." stays three tokens.
    void Add(TokenKind kind, std::size_t begin, std::size_t size) {
        if (kind == TokenKind::kVerbatim && !out_.empty() &&
            out_.back().kind == TokenKind::kVerbatim &&
            out_.back().begin + out_.back().size == begin) {
            out_.back().size += size;
            return;
        }
        out_.push_back({kind, begin, size});
    }

    // One run of text without white space, starting at `offset` of the text.
    void Chunk(std::size_t offset, std::string_view s) {
        if (LooksLikeName(s)) {
            std::size_t begin = 0, end = s.size();
            while (begin < end && MarkAt(s, begin) && !Contains(":-.", s[begin])) {
                const std::size_t n = MarkAt(s, begin);
                Add(TokenKind::kMark, offset + begin, n);
                begin += n;
            }
            std::size_t tail = end;
            while (tail > begin) {
                std::size_t start = tail - 1;
                // Steps back over continuation bytes to the start of the last character, since
                // marks such as "…" take several bytes.
                while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
                    --start;
                if (MarkAt(s, start) != tail - start || s[start] == '-') break;
                tail = start;
            }
            if (tail > begin) Add(TokenKind::kVerbatim, offset + begin, tail - begin);
            // The walk back passed whole marks only, so MarkAt finds one at each step here and `i`
            // moves on.
            for (std::size_t i = tail; i < end;) {
                const std::size_t n = MarkAt(s, i);
                Add(TokenKind::kMark, offset + i, n);
                i += n;
            }
            return;
        }
        for (std::size_t i = 0; i < s.size();) {
            // Emoticons are tried first; otherwise ":D" would split into a mark and a word, and
            // "xD" would be a word.
            std::size_t n = EmoticonAt(s, i);
            if (n) {
                Add(TokenKind::kVerbatim, offset + i, n);
                i += n;
                continue;
            }
            std::size_t size = 0;
            const char32_t c = DecodeAt(s, i, size);
            if (IsAlnum(c)) {
                bool digits = false, letters = false;
                std::size_t end = i;
                while (end < s.size()) {
                    std::size_t k = 0;
                    const char32_t d = DecodeAt(s, end, k);
                    if (IsDigit(d)) {
                        digits = true;
                    } else if (IsWordLetter(d)) {
                        letters = true;
                    } else if (digits && !letters && Contains(".,:", s[end]) &&
                               IsDigit(At(s, end + 1))) {
                        // 3.14, 12:30
                    } else {
                        break;
                    }
                    end += k;
                }
                const TokenKind kind = digits && letters ? TokenKind::kVerbatim
                                       : digits          ? TokenKind::kNumber
                                                         : TokenKind::kWord;
                Add(kind, offset + i, end - i);
                i = end;
                continue;
            }
            n = MarkAt(s, i);
            if (n) {
                Add(TokenKind::kMark, offset + i, n);
                i += n;
                continue;
            }
            Add(TokenKind::kVerbatim, offset + i, size);
            i += size;
        }
    }

    void Run() {
        std::size_t i = 0;
        while (i < text_.size()) {
            std::size_t n = 0;
            const bool space = IsSpace(DecodeAt(text_, i, n));
            std::size_t end = i + n;
            while (end < text_.size()) {
                std::size_t k = 0;
                // The first character decides the kind of the run, which ends where that kind
                // changes.
                if (IsSpace(DecodeAt(text_, end, k)) != space) break;
                end += k;
            }
            if (space) {
                Add(TokenKind::kSpace, i, end - i);
            } else {
                Chunk(i, text_.substr(i, end - i));
            }
            i = end;
        }
    }

private:
    std::string_view text_;
    std::vector<Token>& out_;
};

}  // namespace

// The tokens hold offsets, not bytes, so the caller needs the same text to read them. Empty text
// gives no tokens.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    Reader(text, tokens).Run();
    return tokens;
}

// Compares the whole string, so it expects one mark: "?!" as a single string gives false.
bool EndsSentence(std::string_view mark) noexcept {
    return mark == "." || mark == "!" || mark == "?" || mark == "…";
}

}  // namespace roz::mending
