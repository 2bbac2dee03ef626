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

// What the thread made of `pieces` written to `fd` (closed afterwards): ""
// when all went out, else the error's message ("closed" for OutputClosed).
std::string WriteEach(int fd, const std::vector<std::string>& pieces) {
    std::string error;
    try {
        WritingThread out(fd);
        for (const std::string& piece : pieces) out.Write(piece);
        out.Finish();
    } catch (const OutputClosed&) {
        error = "closed";
    } catch (const Failure& e) {
        error = e.what();
    }
    close(fd);
    return error;
}

TEST(WritingThread, WritesInOrderAndReportsErrors) {
    // Over kRoom in all, so that Write waits for the buffer to go.
    std::vector<std::string> many;
    for (char c = 'a'; c <= 'z'; ++c) many.push_back(std::string(WritingThread::kRoom / 8, c));
    std::string all;
    for (const std::string& piece : many) all += piece;

    {
        SCOPED_TRACE("the bytes reach a pipe whole and in order");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::string read;
        std::thread reader([&] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
                read.append(buffer, static_cast<std::size_t>(n));
        });
        EXPECT_EQ(WriteEach(ends[1], many), "");
        reader.join();
        close(ends[0]);
        EXPECT_EQ(read, all);
    }
    {
        SCOPED_TRACE("a pipe closed by its reader is OutputClosed");
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        EXPECT_EQ(WriteEach(ends[1], many), "closed");
        std::signal(SIGPIPE, previous);
    }
    {
        SCOPED_TRACE("a full disk is a write error");
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        EXPECT_EQ(WriteEach(full, {"ahoj"}), "write error: No space left on device");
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
