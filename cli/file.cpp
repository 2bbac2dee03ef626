// SPDX-License-Identifier: MIT
#include "cli/file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "i18n/messages.h"

namespace roz::cli {
namespace {

std::string ReadError(const std::string& name, int error) {
    return i18n::Format(i18n::Tr("cannot read '%s': %s"), {name, std::strerror(error)});
}

}  // namespace

InputFile::InputFile(const std::string& path, int stdin_fd)
    : name_(path == "-" ? std::string(i18n::Tr(kStdinName)) : path),
      fd_(path == "-" ? stdin_fd : open(path.c_str(), O_RDONLY | O_CLOEXEC)),
      owned_(path != "-") {
    if (fd_ < 0) throw Failure(ReadError(path, errno));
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

bool InputFile::Ready() const {
    pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
    return poll(&ready, 1, 0) != 0;
}

}  // namespace roz::cli
