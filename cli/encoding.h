// kudrnej's encodings: checking UTF-8, finding where a block cuts a character
// off, and converting between UTF-8 and Windows-1250 with the C library's iconv.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace roz::cli {

// The UTF-8 byte-order mark. With the UTF-8 encoding, one at the very start of
// the whole input (not at the start of a later FILE) is no text: it is taken
// off before the engine sees the text and written back first in the output.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where a UTF-8 sequence that the end of `data` cuts off begins: the start of
// a lead byte whose continuation bytes so far are right but too few, or
// data.size() when the data ends with a whole character or an invalid byte:
//   CutSequenceStart("ab\xC3") == 2, CutSequenceStart("ab\xC3\xA1") == 4,
//   CutSequenceStart("ab\xE0\x80") == 4 (no character starts that way)
std::size_t CutSequenceStart(std::string_view data);

// Byte offset of the first byte that does not start or continue a valid UTF-8
// sequence (overlong forms, surrogates and code points above U+10FFFF are
// invalid; so is a sequence cut off at the end), or nullopt when all is valid:
//   FindInvalidUtf8("ab\xC3\xA1") == nullopt, FindInvalidUtf8("ab\xE1x") == 2
std::optional<std::size_t> FindInvalidUtf8(std::string_view text);

// What a conversion gives: the converted text, or the byte offset in the input
// at which it stopped because the character there has no counterpart.
struct Conversion {
    std::string text;
    std::optional<std::size_t> failed_at;
};

// Windows-1250 bytes to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) stop the conversion:
//   FromWindows1250("\x9Akola").text == "škola", FromWindows1250("a\x81").failed_at == 1
// Throws std::runtime_error when the C library has no Windows-1250 converter.
Conversion FromWindows1250(std::string_view bytes);

// Valid UTF-8 to Windows-1250; a character the code page lacks stops it:
//   ToWindows1250("škola").text == "\x9Akola", ToWindows1250("a€b😀").failed_at == 5
Conversion ToWindows1250(std::string_view text);

// "U+" and at least four hexadecimal digits for the UTF-8 character at byte
// `offset` of valid UTF-8 `text`: CodePointName("a😀", 1) == "U+1F600".
std::string CodePointName(std::string_view text, std::size_t offset);

}  // namespace roz::cli
