// SPDX-License-Identifier: MIT
// kudrnej: rewrites Czech text from files or standard input to standard output.
#include <unistd.h>

#include <csignal>
#include <string_view>
#include <vector>

#include "cli/frozen_tables.h"
#include "cli/run.h"
#include "i18n/messages.h"

int main(int argc, char** argv) {
    // A closed output pipe then fails the write with EPIPE, and Run stops
    // quietly; the process then ends by SIGPIPE all the same, as `cat` does.
    std::signal(SIGPIPE, SIG_IGN);
    roz::cli::UseFrozenTables();
    roz::i18n::InitMessages();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const int status = roz::cli::Run(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
    if (status != roz::cli::kOutputClosed) return status;
    roz::cli::EndByBrokenPipe();
    return roz::cli::kExitFailure;
}
