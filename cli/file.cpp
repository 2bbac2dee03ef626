// SPDX-License-Identifier: MIT
#include "cli/file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "i18n/messages.h"

namespace roz::cli {
namespace {

// Wraps one input descriptor: the constructor opens the path or borrows the caller's descriptor,
// Read and Ready work on it, and the destructor closes only what was opened here. System errors
// become a Failure whose text is built from the input's name and the errno value.
std::string ReadError(const std::string& name, int error) {
    return i18n::Format(i18n::Tr("cannot read '%s': %s"), {name, std::strerror(error)});
}

}  // namespace

InputFile::InputFile(const std::string& path, int stdin_fd)
    : name_(path == "-" ? std::string(i18n::Tr(kStdinName)) : path),
      fd_(path == "-" ? stdin_fd : open(path.c_str(), O_RDONLY | O_CLOEXEC)),
      owned_(path != "-") {
    if (fd_ < 0) throw Failure(ReadError(path, errno));
    struct stat status {};
    const bool known = fstat(fd_, &status) == 0;
    regular_ = known && S_ISREG(status.st_mode);
    pipe_ = known && S_ISFIFO(status.st_mode);
#ifdef F_SETPIPE_SZ
    // A pipe holds 64 KiB by default: while kudrnej rewrites a block, its
    // writer fills that and waits, and on many threads the input then came
    // at half the speed of a file. With room for 1 MiB (the most a user may
    // ask for by default) the writer runs ahead; where the system refuses,
    // the pipe stays as it is.
    if (pipe_) fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(kPipeSize));
#endif
}

InputFile::~InputFile() {
    if (owned_) close(fd_);
}

std::size_t InputFile::Read(std::span<char> block) {
    while (true) {
        const ssize_t n = read(fd_, block.data(), block.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw Failure(ReadError(name_, errno));
    }
}

bool InputFile::Ready(int wait) const {
    if (regular_) return true;
    pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
    while (true) {
        const int rc = poll(&ready, 1, wait);
        // Only a timeout (0) gives false; -1 for an error other than EINTR counts as ready. After
        // EINTR the full wait starts again.
        if (rc >= 0 || errno != EINTR) return rc != 0;
    }
}

}  // namespace roz::cli
