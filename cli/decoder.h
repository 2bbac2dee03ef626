// SPDX-License-Identifier: MIT
// Input bytes to UTF-8 text as kudrnej reads them: checked when the encoding is
// UTF-8, converted from Windows-1250 otherwise, with refused input named by its
// file and byte offset.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace roz::cli {

// The bytes of all inputs joined in order, and where each input starts in them.
struct InputText {
    struct Source {
        std::string name;  // as given on the command line; "standard input" for "-"
        std::size_t start = 0;
    };
    std::string bytes;
    std::vector<Source> sources;
};

// Turns input bytes into UTF-8 text as they are read, one input after another
// as if they were one text: checked when `encoding` is UTF-8, converted from
// Windows-1250 otherwise. A UTF-8 sequence cut off at the end of a block is
// held back until the bytes that complete it arrive, from the same input or the
// next, so a character may span two blocks or two inputs.
class InputDecoder {
public:
    explicit InputDecoder(Encoding encoding) : encoding_(encoding) {}

    // The bytes given from now on belong to the input `name`.
    void BeginInput(std::string name);
    // Appends the text of `bytes`, the next bytes of the current input, to
    // `text`. Throws Failure with the input's name and the byte offset within
    // it of the first byte refused:
    //   "a.txt: not valid UTF-8 at byte offset 3; if it is Windows-1250 text, use
    //   --encoding=windows-1250"
    void Decode(std::string_view bytes, std::string& text);
    // As Decode with UTF-8 and no sequence held from before, without the
    // copy: the text is `bytes` less a sequence cut off at its end (held),
    // and is returned as a view of them. Refuses what Decode refuses.
    std::string_view Check(std::string_view bytes);
    // The end of the last input: throws Failure for a sequence left cut off.
    void Finish();

    // Whether the start of a UTF-8 sequence cut off at the end of the bytes
    // given so far is held, unchecked until the bytes after it come (never
    // with Windows-1250).
    bool Holding() const { return !held_.empty(); }

private:
    [[noreturn]] void Refuse(std::size_t offset, std::string_view bytes) const;

    Encoding encoding_;
    std::vector<InputText::Source> sources_;
    std::size_t total_ = 0;  // bytes given so far, over all inputs
    std::string held_;       // the start of a UTF-8 sequence cut off at the end
};

// The joined input of `input` as UTF-8, decoded as InputDecoder does.
std::string DecodeInput(const InputText& input, Encoding encoding);

}  // namespace roz::cli
