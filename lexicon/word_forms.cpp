// SPDX-License-Identifier: MIT
#include "lexicon/word_forms.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/utf8.h"
#include "i18n/messages.h"

namespace roz::lexicon {
namespace {

std::string_view SkipBom(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

// Ignores case, so "utf-8" and "UTF8" both match and no conversion is made for them.
bool IsUtf8Name(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper == "UTF-8" || upper == "UTF8";
}

// The name iconv knows the encoding by: the spelling dictionaries' own names
// are those of iconv but for Microsoft's code pages.
std::string IconvName(const std::string& declared) {
    static constexpr std::string_view kMicrosoft = "microsoft-";
    // "microsoft-cp1250" becomes "cp1250", in any case of the prefix; a name that is only the
    // prefix is left alone.
    if (declared.size() > kMicrosoft.size() &&
        std::equal(kMicrosoft.begin(), kMicrosoft.end(), declared.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return declared.substr(kMicrosoft.size());
    return declared;
}

// `text` converted from `from` to UTF-8 through iconv(3), in place; false
// when a byte is not of that encoding.
bool ConvertToUtf8(iconv_t converter, std::vector<char>& text) {
    std::vector<char> out(text.size() * 2 + 16);
    char* in = text.data();
    std::size_t in_left = text.size();
    std::size_t used = 0;
    while (in_left > 0) {
        // The output position is worked out anew each round, because resize may move the buffer;
        // in and in_left keep iconv's progress through the input.
        char* at = out.data() + used;
        std::size_t out_left = out.size() - used;
        const std::size_t result = ::iconv(converter, &in, &in_left, &at, &out_left);
        used = out.size() - out_left;
        if (result != static_cast<std::size_t>(-1)) break;
        // E2BIG only means the output is full, so it grows and the conversion goes on. Other
        // errors, such as a bad byte or a character cut off at the end, fail and leave text as it
        // was.
        if (errno != E2BIG) return false;
        out.resize(out.size() * 2);
    }
    out.resize(used);
    text.swap(out);
    return true;
}

std::string Number(long long value) { return std::to_string(value); }

[[noreturn]] void Refuse(const char* message, std::initializer_list<std::string_view> args) {
    throw DictionaryInvalid(i18n::Format(i18n::Tr(message), args));
}

// Makes text one shell word. A single quote closes the quoting, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// unmunch's standard output, whole.
void RunUnmunch(const Location& location, std::vector<char>& text) {
    // The unmunch setting is quoted as a whole, so it can name a program or path but cannot carry
    // arguments. What unmunch writes to standard error is dropped.
    const std::string command = ShellQuote(location.unmunch) + " " + ShellQuote(location.dic) +
                                " " + ShellQuote(location.aff) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw Error(i18n::Tr("cannot run unmunch"));
    text.clear();
    char block[1 << 16];
    while (const std::size_t n = std::fread(block, 1, sizeof block, pipe))
        text.insert(text.end(), block, block + n);
    // Output read so far counts only if the command ends with status 0; a program the shell cannot
    // find ends with 127 and throws here too.
    const int status = ::pclose(pipe);
    if (status != 0) throw Error(i18n::Format(i18n::Tr("unmunch failed on %s"), {location.dic}));
}

}  // namespace

std::string DeclaredEncoding(std::string_view aff_text) {
    std::string_view rest = SkipBom(aff_text);
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        // The size test comes before line[3] is read, and the blank after SET keeps longer words
        // that begin with SET from matching.
        if (!line.starts_with("SET") || line.size() < 4 || (line[3] != ' ' && line[3] != '\t'))
            continue;
        line.remove_prefix(4);
        const std::size_t start = line.find_first_not_of(" \t");
        // The first SET line decides: with no name after it the result is "" and later lines are
        // not tried.
        if (start == std::string_view::npos) return "";
        line.remove_prefix(start);
        // Stopping at '\r' too makes "SET UTF-8\r" give "UTF-8" in a file with CRLF line ends.
        return std::string(line.substr(0, line.find_first_of(" \t\r")));
    }
    return "";
}

long long PromisedWords(std::string_view dic_text) {
    std::string_view line = SkipBom(dic_text);
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    // At most 12 characters keeps the sum below well within long long. -1 stands for a first line
    // that is not a plain number.
    if (line.empty() || line.size() > 12) return -1;
    long long count = 0;
    for (const char c : line) {
        if (c < '0' || c > '9') return -1;
        count = count * 10 + (c - '0');
    }
    return count;
}

std::size_t FirstInvalidUtf8(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time, the common case of a form.
        if (i + 8 <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            // The mask tests the top bit of all eight bytes at once, and memcpy allows the read at
            // any alignment. If one bit is set, the bytes are checked singly from i.
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        // The ranges of well-formed UTF-8 are the engine's (engine/utf8.h).
        const unsigned char lead = bytes[i];
        const std::size_t length = utf8::SequenceSize(lead);
        // Returns where the sequence begins, not the byte that broke it; one cut off by the end of
        // the text is invalid as well.
        if (length == 0 || i + length > size) return i;
        // The range allowed for the second byte depends on the lead, so it is tested apart from
        // the later ones.
        if (length > 1 && !utf8::SecondByte(lead).Holds(bytes[i + 1])) return i;
        for (std::size_t k = 2; k < length; ++k)
            if (!utf8::IsContinuation(bytes[i + k])) return i;
        i += length;
    }
    return size;
}

DictionaryFacts CheckDictionary(const Location& location, std::string_view dic_text,
                                std::string_view aff_text) {
    DictionaryFacts facts{DeclaredEncoding(aff_text), PromisedWords(dic_text)};
    if (facts.encoding.empty()) {
        Refuse(
            i18n::TrLater(
                "%s is not the affix file of a spelling dictionary: it declares no encoding (SET)"),
            {location.aff});
    }
    if (!IsUtf8Name(facts.encoding)) {
        // Opened only to learn whether iconv knows the encoding, so that an unknown one is refused
        // here; ExpandForms opens its own converter.
        const iconv_t converter = ::iconv_open("UTF-8", IconvName(facts.encoding).c_str());
        if (converter == reinterpret_cast<iconv_t>(-1)) {
            Refuse(i18n::TrLater("%s declares the encoding %s, which cannot be converted to UTF-8"),
                   {location.aff, facts.encoding});
        }
        ::iconv_close(converter);
    }
    // Refuses both -1, no number, and 0, so a dictionary that passes promises at least one word.
    if (facts.promised <= 0) {
        Refuse(
            i18n::TrLater(
                "%s is not a spelling dictionary: its first line is not the number of its words"),
            {location.dic});
    }
    // Lines after the first, counting a last one without '\n': "3\na\nb\nc" has 3 line ends, less
    // 1 for the count line, plus 1 for c, which makes 3.
    const auto entries =
        static_cast<long long>(std::count(dic_text.begin(), dic_text.end(), '\n')) - 1 +
        (dic_text.ends_with('\n') ? 0 : 1);
    // The promise need only be half met: of 100 words, 50 lines pass and 49 are refused.
    if (entries * 2 < facts.promised) {
        Refuse(
            i18n::TrLater("%s is cut short: it holds %s words of the %s its first line promises"),
            {location.dic, Number(entries), Number(facts.promised)});
    }
    return facts;
}

std::size_t ExpandForms(const Location& location, const DictionaryFacts& facts,
                        std::vector<char>& forms) {
    RunUnmunch(location, forms);
    if (!IsUtf8Name(facts.encoding)) {
        const iconv_t converter = ::iconv_open("UTF-8", IconvName(facts.encoding).c_str());
        const bool converted =
            converter != reinterpret_cast<iconv_t>(-1) && ConvertToUtf8(converter, forms);
        // Closed before Refuse can throw, so the converter is released on failure too.
        if (converter != reinterpret_cast<iconv_t>(-1)) ::iconv_close(converter);
        if (!converted) {
            Refuse(i18n::TrLater("unmunch gave text that is not in %s, the encoding %s declares"),
                   {facts.encoding, location.aff});
        }
    }
    // With every line ended, the counting loop below finds an eol each time. Empty output stays
    // empty and is refused by the count, as promised is above 0.
    if (!forms.empty() && forms.back() != '\n') forms.push_back('\n');
    const std::string_view text(forms.data(), forms.size());
    // A NUL byte is valid UTF-8, so it is looked for separately. npos is larger than any offset,
    // so min gives the earlier fault, or the text's size when there is none.
    const std::size_t invalid = std::min(FirstInvalidUtf8(text), text.find('\0'));
    if (invalid < text.size()) {
        Refuse(i18n::TrLater("unmunch gave text that is not valid UTF-8 for %s (byte %s)"),
               {location.dic, Number(static_cast<long long>(invalid))});
    }
    long long count = 0;
    for (std::size_t at = 0; at < forms.size();) {
        const std::size_t eol = text.find('\n', at);
        // Empty lines and lines that begin with a slash hold no form and are not counted.
        if (eol > at && forms[at] != '/') ++count;
        at = eol + 1;
    }
    // The same half rule as for the .dic: with 3 words promised, 1 form is refused and 2 pass.
    if (count * 2 < facts.promised) {
        Refuse(
            i18n::TrLater("unmunch gave %s word forms for %s, whose first line promises %s words"),
            {Number(count), location.dic, Number(facts.promised)});
    }
    return static_cast<std::size_t>(count);
}

}  // namespace roz::lexicon
