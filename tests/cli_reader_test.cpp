// SPDX-License-Identifier: MIT
// kudrnej's reader: the inputs in turn as checked text only, a character cut
// by the end of a read (128 KiB from a file, up to 1 MiB from a pipe) or of an
// input waiting for its bytes, and a byte-order mark taken off only at the
// very start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/encoding.h"
#include "cli/failure.h"
#include "cli/reader.h"
#include "kudrnej_runner.h"

namespace roz::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRead = 128 * 1024;  // the bytes of one read

struct Handed {
    std::string text;        // every piece handed on, joined
    bool allChecked = true;  // each piece whole, valid UTF-8 by itself
    bool byteOrderMark = false;
    std::string failure;  // the message, when the run stopped
};

Handed ReadAll(const std::vector<std::pair<std::string, std::string>>& inputs, Encoding encoding) {
    std::string pattern = (fs::temp_directory_path() / "kudrnej-reader-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::vector<std::string> files;
    for (const auto& [name, bytes] : inputs) {
        roz::testing::WriteFile(dir / name, bytes);
        files.push_back((dir / name).string());
    }
    Handed handed;
    try {
        CheckedReader reader(files, encoding, 0);
        while (const auto piece = reader.Next()) {
            EXPECT_FALSE(piece->empty());
            handed.text += *piece;
            handed.allChecked = handed.allChecked && !FindInvalidUtf8(*piece);
        }
        handed.byteOrderMark = reader.ByteOrderMark();
    } catch (const Failure& e) {
        handed.failure = e.what();
        // The file names are the test's own: only the message after them counts.
        handed.failure = handed.failure.substr(handed.failure.find(": ") + 2);
    }
    fs::remove_all(dir);
    return handed;
}

TEST(CheckedReader, HandsOnCheckedTextOnly) {
    const std::string a(kRead - 1, 'a');  // a read that ends after one more byte
    const std::string bom(kByteOrderMark);
    const std::string refused = "not valid UTF-8 at byte offset " + std::to_string(kRead - 1) +
                                "; if it is Windows-1250 text, use --encoding=windows-1250";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> inputs;
        Encoding encoding;
        std::string text;
        bool byteOrderMark;
        std::string failure;
    } rows[] = {
        {"text is handed on as it is",
         {{"a", "ahoj\nsvěte"}},
         Encoding::Utf8,
         "ahoj\nsvěte",
         false,
         ""},
        {"a byte-order mark at the very start is taken off",
         {{"a", bom + "ahoj"}},
         Encoding::Utf8,
         "ahoj",
         true,
         ""},
        {"a byte-order mark at the start of a later input is text",
         {{"a", "x"}, {"b", bom + "y"}},
         Encoding::Utf8,
         "x" + bom + "y",
         false,
         ""},
        {"a byte-order mark alone is taken off", {{"a", bom}}, Encoding::Utf8, "", true, ""},
        {"a character cut by the end of a read waits for its second byte",
         {{"a", a + "čb"}},
         Encoding::Utf8,
         a + "čb",
         false,
         ""},
        {"a character split between two inputs",
         {{"a", "x\xC4"}, {"b", "\x8D y"}},
         Encoding::Utf8,
         "xč y",
         false,
         ""},
        {"the text before a cut character is not handed on when the bytes after it are refused",
         {{"a", a + "\xC4" + "A"}},
         Encoding::Utf8,
         "",
         false,
         refused},
        {"a character left cut off at the end is refused, and the text before it kept back",
         {{"a", "ab\xC4"}},
         Encoding::Utf8,
         "",
         false,
         "not valid UTF-8 at byte offset 2; if it is Windows-1250 text, use "
         "--encoding=windows-1250"},
        {"Windows-1250 is converted",
         {{"a", "\xE8\x61\x6A"}},
         Encoding::Windows1250,
         "čaj",
         false,
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Handed handed = ReadAll(row.inputs, row.encoding);
        EXPECT_EQ(handed.failure, row.failure);
        EXPECT_EQ(handed.text, row.text);
        EXPECT_TRUE(handed.allChecked);
        if (row.failure.empty()) {
            EXPECT_EQ(handed.byteOrderMark, row.byteOrderMark);
        }
    }
}

// A pipe is read in pieces as large as it holds, which end wherever its
// writer's writes left them: in the middle of a character too.
TEST(CheckedReader, PipeGivesTheTextItsWriterWrote) {
    std::string text;
    while (text.size() < 3 * (std::size_t{1} << 20)) text += "čeština ťuká do dýmky\n";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        // Writes of an odd size, so that reads end inside characters.
        for (std::size_t at = 0; at < text.size(); at += 100'003) {
            const std::string_view piece = std::string_view(text).substr(at, 100'003);
            for (std::size_t done = 0; done < piece.size();) {
                const ssize_t n = write(ends[1], piece.data() + done, piece.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
        }
        close(ends[1]);
    });
    std::string handed;
    bool allChecked = true;
    CheckedReader reader({"-"}, Encoding::Utf8, ends[0]);
    while (const auto piece = reader.Next()) {
        handed += *piece;
        allChecked = allChecked && !FindInvalidUtf8(*piece);
    }
    writer.join();
    close(ends[0]);
    EXPECT_EQ(handed, text);
    EXPECT_TRUE(allChecked);
}

}  // namespace
}  // namespace roz::cli
