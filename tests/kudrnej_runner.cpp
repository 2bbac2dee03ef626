// SPDX-License-Identifier: MIT
#include "kudrnej_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <thread>

extern char** environ;

namespace roz::testing {
namespace {

namespace fs = std::filesystem;

// Feeds the bytes of `input` into `to` while it copies what comes out of
// `from` into `output`; `to` is closed once all input is in and some output
// has come, and the copy ends with the output. False when nothing moves for
// `hang`.
bool FeedUntilOutput(int to, int from, const fs::path& input, const fs::path& output,
                     std::chrono::seconds hang) {
    // A kudrnej that ends early must fail the row, not kill the test by SIGPIPE.
    struct IgnorePipeSignal {
        // The old handler comes back on each way out of the function. While the signal is ignored,
        // a write to a pipe without a reader returns -1 instead.
        IgnorePipeSignal() : previous(signal(SIGPIPE, SIG_IGN)) {}
        ~IgnorePipeSignal() { signal(SIGPIPE, previous); }
        sighandler_t previous;
    } ignore_pipe_signal;
    const std::string bytes = ReadFile(input);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    std::size_t fed = 0;
    bool output_came = false;
    std::vector<char> buffer(1 << 16);
    while (true) {
        // With empty input this holds back the close until output has come, as fed equals the size
        // from the start.
        if (to >= 0 && fed == bytes.size() && output_came) {
            close(to);
            // Marks the end as closed, so the exits below don't close the descriptor twice.
            to = -1;
        }
        pollfd fds[2] = {{from, POLLIN, 0}, {to, POLLOUT, 0}};
        // The writing end is polled only while bytes are left. A pipe with room is ready at once,
        // so polling it afterwards would spin the loop and the timeout would never run out.
        const nfds_t count = to >= 0 && fed < bytes.size() ? 2 : 1;
        // The limit is on silence, not on the whole copy: each pass starts it anew, 90 s being
        // 90000 ms.
        const int ready = poll(fds, count, static_cast<int>(hang.count() * 1000));
        if (ready == 0) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR)) != 0) {
            const ssize_t n =
                write(to, bytes.data() + fed, std::min<std::size_t>(bytes.size() - fed, 1 << 16));
            if (n < 0) break;
            fed += static_cast<std::size_t>(n);
        }
        // POLLHUP can come without POLLIN once the writers are gone; the read then returns 0 and
        // ends the loop.
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t n = read(from, buffer.data(), buffer.size());
            if (n <= 0) {
                if (to >= 0) close(to);
                return true;  // the end of the output
            }
            out.write(buffer.data(), n);
            output_came = true;
        }
    }
    if (to >= 0) close(to);
    return false;
}

// Reads a little of the output from `from`, then closes it.
void TakeSomeThenHangUp(int from) {
    char some[16];
    std::size_t taken = 0;
    pollfd ready = {from, POLLIN, 0};
    // Takes at most 16 bytes, and stops early at the end of the output or after a minute without
    // any.
    while (taken < sizeof some && poll(&ready, 1, 60'000) > 0) {
        const ssize_t n = read(from, some, sizeof some - taken);
        if (n <= 0) break;
        taken += static_cast<std::size_t>(n);
    }
    close(from);
}

// This process's environment without its language settings (LANGUAGE, LC_*,
// LANG) and the variables `extra` sets, and `locale` and `extra` in their place.
std::vector<std::string> Environment(const std::vector<std::string>& locale,
                                     const std::vector<std::string>& extra) {
    const auto setHere = [&](std::string_view entry) {
        for (const std::string& e : extra) {
            const std::string_view name = std::string_view(e).substr(0, e.find('=') + 1);
            if (entry.starts_with(name)) return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        if (entry.starts_with("LANGUAGE=") || entry.starts_with("LC_") ||
            entry.starts_with("LANG=") || setHere(entry)) {
            continue;
        }
        env.emplace_back(entry);
    }
    env.insert(env.end(), locale.begin(), locale.end());
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts `program` with `args` after it, under the given file actions and this
// process's environment with `locale` for its language settings and `extra`
// for the variables it names. Returns
// posix_spawn's result; `pid` is set on success.
int Spawn(const char* program, const std::vector<std::string>& args,
          const std::vector<std::string>& locale, const std::vector<std::string>& extra,
          const posix_spawn_file_actions_t* actions, pid_t& pid) {
    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = Environment(locale, extra);
    std::vector<char*> env;
    for (auto& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    return posix_spawn(&pid, program, actions, nullptr, argv.data(), env.data());
}

}  // namespace

std::string ReadFile(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return {};
    std::string bytes(size, '\0');
    std::ifstream(path, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Outcome RunKudrnej(const char* program, const KudrnejRun& run) {
    constexpr int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!run.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
    int input_fds[2] = {-1, -1};
    if (run.sink == Sink::PipeBeforeInputEnds) {
        EXPECT_EQ(pipe2(input_fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_adddup2(&actions, input_fds[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, run.input.c_str(), O_RDONLY, 0);
    }
    int output_fds[2] = {-1, -1};
    if (run.sink == Sink::File) {
        posix_spawn_file_actions_addopen(&actions, 1, run.output.c_str(), kWrite, 0644);
    } else if (run.sink == Sink::DevFull) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    } else {
        EXPECT_EQ(pipe2(output_fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_adddup2(&actions, output_fds[1], 1);
        // Nobody holds the reading end, so every write to the pipe fails.
        if (run.sink == Sink::ClosedPipe) close(output_fds[0]);
    }
    posix_spawn_file_actions_addopen(&actions, 2, run.errors.c_str(), kWrite, 0644);
    pid_t pid = 0;
    const int spawned = Spawn(program, run.args, run.locale, run.environment, &actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    if (output_fds[1] >= 0) close(output_fds[1]);
    if (input_fds[0] >= 0) close(input_fds[0]);
    Outcome outcome;
    EXPECT_EQ(spawned, 0) << "cannot start " << program;
    if (spawned != 0) {
        if (input_fds[1] >= 0) close(input_fds[1]);
        if (run.sink == Sink::PipeBeforeInputEnds || run.sink == Sink::PipeClosedMidway) {
            close(output_fds[0]);
        }
        return outcome;
    }

    bool stalled = false;
    if (run.sink == Sink::PipeBeforeInputEnds) {
        stalled = !FeedUntilOutput(input_fds[1], output_fds[0], run.input, run.output, run.hang);
        close(output_fds[0]);
    } else if (run.sink == Sink::PipeClosedMidway) {
        TakeSomeThenHangUp(output_fds[0]);
    }

    const auto deadline = std::chrono::steady_clock::now() + run.hang;
    int wait_status = 0;
    while (waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (stalled || std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            outcome.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!outcome.hung && WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) outcome.signal = WTERMSIG(wait_status);
    if (run.sink == Sink::File || run.sink == Sink::PipeBeforeInputEnds) {
        outcome.out = ReadFile(run.output);
    }
    outcome.err = ReadFile(run.errors);
    return outcome;
}

}  // namespace roz::testing
