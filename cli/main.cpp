// SPDX-License-Identifier: MIT
// kudrnej: rewrites Czech text from files or standard input to standard output.
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "engine/tools/frozen_tables.h"
#include "i18n/messages.h"

int main(int argc, char** argv) {
#ifdef M_MMAP_THRESHOLD
    // glibc gives every buffer of 128 KiB and more (the read buffer, the
    // decoded text, the output of a stretch) pages of its own, each starting
    // 16 bytes into a page, so that reading one while writing another at the
    // same offset collides in the processor's caches (the likely cause):
    // with them on the heap one thread runs 9 to 12 % faster. glibc also
    // hands the memory of a freed block back to the system at once, and the
    // block threads faulted the same pages in again block after block
    // (3,900 page faults on 100 MB against 930). kudrnej's buffers are few
    // and bounded, so it keeps them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
    // A closed output pipe then fails the write with EPIPE, and Run stops
    // quietly; the process then ends by SIGPIPE all the same, as `cat` does.
    std::signal(SIGPIPE, SIG_IGN);
    roz::UseFrozenTables();
    roz::i18n::InitMessages();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const int status = roz::cli::Run(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
    if (status != roz::cli::kOutputClosed) return status;
    roz::cli::EndByBrokenPipe();
    return roz::cli::kExitFailure;
}
