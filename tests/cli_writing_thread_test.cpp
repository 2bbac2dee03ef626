// SPDX-License-Identifier: MIT
// kudrnej's output on a thread of its own: the bytes in the order given, and a
// write's error on the calling thread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cli/failure.h"
#include "cli/writing_thread.h"

namespace roz::cli {
namespace {

// How the pieces are given: copied (Write), taken whole (Take), or by turns.
enum class Give { Written, Taken, ByTurns };

// What the thread made of `pieces` written to `fd` (closed afterwards): ""
// when all went out, else the error's message ("closed" for OutputClosed).
std::string WriteEach(int fd, const std::vector<std::string>& pieces, Give give = Give::Written) {
    std::string error;
    try {
        WritingThread out(fd);
        bool take = give == Give::Taken;
        for (std::string piece : pieces) {
            if (take) {
                out.Take(piece);
                EXPECT_TRUE(piece.empty());
            } else {
                out.Write(piece);
            }
            if (give == Give::ByTurns) take = !take;
        }
        out.Finish();
    } catch (const OutputClosed&) {
        error = "closed";
    } catch (const Failure& e) {
        error = e.what();
    }
    close(fd);
    return error;
}

// The bytes `pieces` give through a pipe, read on another thread.
std::string ThroughAPipe(const std::vector<std::string>& pieces, Give give) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::string read;
    std::thread reader([&] {
        char buffer[65536];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            read.append(buffer, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(WriteEach(ends[1], pieces, give), "");
    reader.join();
    close(ends[0]);
    return read;
}

TEST(WritingThread, WritesInOrderAndReportsErrors) {
    // Over kRoom in all, so that Write waits for the buffer to go.
    std::vector<std::string> many;
    for (char c = 'a'; c <= 'z'; ++c) many.push_back(std::string(WritingThread::kRoom / 8, c));
    std::string all;
    for (const std::string& piece : many) all += piece;
    // More pieces than one system call takes, empty ones among them.
    std::vector<std::string> small;
    for (int i = 0; i < 300; ++i) small.push_back(i % 7 == 0 ? "" : std::to_string(i) + ",");
    std::string smallAll;
    for (const std::string& piece : small) smallAll += piece;

    const struct {
        const char* name;
        const std::vector<std::string>& pieces;
        const std::string& all;
        Give give;
    } rows[] = {
        {"large pieces copied reach a pipe whole and in order", many, all, Give::Written},
        {"large pieces taken", many, all, Give::Taken},
        {"large pieces copied and taken by turns", many, all, Give::ByTurns},
        {"small pieces taken, written many at a time", small, smallAll, Give::Taken},
        {"small pieces copied and taken by turns", small, smallAll, Give::ByTurns},
    };
    for (const auto& row : rows) EXPECT_EQ(ThroughAPipe(row.pieces, row.give), row.all) << row.name;
    {
        SCOPED_TRACE("a pipe closed by its reader is OutputClosed");
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        EXPECT_EQ(WriteEach(ends[1], many), "closed");
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        EXPECT_EQ(WriteEach(ends[1], many, Give::Taken), "closed");
        std::signal(SIGPIPE, previous);
    }
    {
        SCOPED_TRACE("a full disk is a write error");
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        EXPECT_EQ(WriteEach(full, {"ahoj"}), "write error: No space left on device");
        const int again = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(again, 0);
        EXPECT_EQ(WriteEach(again, {"ahoj", "svete"}, Give::Taken),
                  "write error: No space left on device");
    }
}

TEST(WritingThread, WorthItForFilesAndPipesOnly) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    char file[] = "/tmp/kudrnej-writing-XXXXXX";
    const int regular = mkstemp(file);
    ASSERT_GE(regular, 0);
    unlink(file);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    const struct {
        const char* name;
        int fd;
        bool worth;
    } rows[] = {
        {"a pipe", ends[1], true},
        {"a regular file", regular, true},
        {"a device", null, false},
        {"no descriptor", -1, false},
    };
    for (const auto& row : rows) EXPECT_EQ(WorthAThread(row.fd), row.worth) << row.name;
    for (const int fd : {ends[0], ends[1], regular, null}) close(fd);
}

}  // namespace
}  // namespace roz::cli
