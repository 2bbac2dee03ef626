#include "cli/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "cli/encoding.h"
#include "cli/version.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/transform.h"

namespace roz::cli {
namespace {

constexpr std::string_view kStdinName = "standard input";

// Appends everything left on `fd` to `out`; returns 0 or the errno of a failed read.
int ReadAll(int fd, std::string& out) {
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

std::string ReadError(std::string_view name, int error) {
    return "cannot read '" + std::string(name) + "': " + std::strerror(error);
}

// The input that holds byte `offset` of the joined text, and the offset within it.
std::pair<std::string_view, std::size_t> Locate(const InputText& input, std::size_t offset) {
    const InputText::Source* found = &input.sources.front();
    for (const auto& source : input.sources) {
        if (source.start > offset) break;
        found = &source;
    }
    return {found->name, offset - found->start};
}

void Report(int fd, std::string_view message) {
    const std::string line = "kudrnej: " + std::string(message) + "\n";
    try {
        WriteAll(fd, line);
    } catch (const Failure&) {
        // Nowhere left to report to; the exit status still tells.
    }
}

}  // namespace

InputText ReadInputs(const std::vector<std::string>& files, int stdin_fd) {
    static const std::vector<std::string> kStdinOnly = {"-"};
    InputText input;
    for (const std::string& file : files.empty() ? kStdinOnly : files) {
        const bool is_stdin = file == "-";
        input.sources.push_back({is_stdin ? std::string(kStdinName) : file, input.bytes.size()});
        if (is_stdin) {
            if (const int error = ReadAll(stdin_fd, input.bytes)) {
                throw Failure(ReadError(kStdinName, error));
            }
            continue;
        }
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw Failure(ReadError(file, errno));
        const int error = ReadAll(fd, input.bytes);
        close(fd);
        if (error) throw Failure(ReadError(file, error));
    }
    return input;
}

std::string DecodeInput(const InputText& input, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        // The joined text is checked, so a character may span two inputs.
        if (const auto bad = FindInvalidUtf8(input.bytes)) {
            const auto [name, offset] = Locate(input, *bad);
            throw Failure(std::string(name) + ": not valid UTF-8 at byte offset " +
                          std::to_string(offset) +
                          "; if it is Windows-1250 text, use --encoding=windows-1250");
        }
        return input.bytes;
    }
    Conversion decoded;
    try {
        decoded = FromWindows1250(input.bytes);
    } catch (const std::runtime_error& e) {
        throw Failure(e.what());
    }
    if (decoded.failed_at) {
        const auto [name, offset] = Locate(input, *decoded.failed_at);
        char byte[8];
        std::snprintf(
            byte, sizeof byte, "0x%02X",
            static_cast<unsigned>(static_cast<unsigned char>(input.bytes[*decoded.failed_at])));
        throw Failure(std::string(name) + ": byte " + byte + " at byte offset " +
                      std::to_string(offset) + " is not a Windows-1250 character");
    }
    return std::move(decoded.text);
}

std::string TransformText(std::string_view text, const Options& options) {
    if (text.empty()) return {};
    const VocabularyStore store = VocabularyStore::Builtin();
    try {
        if (options.direction == Direction::Reverse) {
            return RestoreText(text, options.settings, store);
        }
        Generator generator = options.seed ? Generator::Fixed(*options.seed) : Generator();
        return MangleText(text, options.settings, store, generator);
    } catch (const Error& e) {
        throw Failure(e.what());
    }
}

std::string EncodeOutput(std::string_view text, Encoding encoding) {
    if (encoding == Encoding::Utf8) return std::string(text);
    Conversion encoded;
    try {
        encoded = ToWindows1250(text);
    } catch (const std::runtime_error& e) {
        throw Failure(e.what());
    }
    if (encoded.failed_at) {
        throw Failure("the result holds " + CodePointName(text, *encoded.failed_at) +
                      ", which cannot be written in Windows-1250 (byte offset " +
                      std::to_string(*encoded.failed_at) + " of the UTF-8 result)");
    }
    return std::move(encoded.text);
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            throw Failure(std::string("write error: ") + std::strerror(errno));
        }
    }
}

int Run(std::span<const std::string_view> args, int stdin_fd, int stdout_fd, int stderr_fd) {
    const ParseResult parsed = ParseArguments(args);
    try {
        switch (parsed.action) {
            case Action::UsageError:
                Report(stderr_fd, parsed.error + "; try 'kudrnej --help'");
                return kExitUsage;
            case Action::Help:
                WriteAll(stdout_fd, HelpText());
                return kExitSuccess;
            case Action::Version:
                WriteAll(stdout_fd, "kudrnej (Ri)rozedazoz " + std::string(kVersion) + "\n");
                return kExitSuccess;
            case Action::Run:
                break;
        }
        const Options& options = parsed.options;
        const InputText input = ReadInputs(options.files, stdin_fd);
        const std::string text = DecodeInput(input, options.encoding);
        const std::string result = TransformText(text, options);
        WriteAll(stdout_fd, EncodeOutput(result, options.encoding));
        return kExitSuccess;
    } catch (const Failure& e) {
        Report(stderr_fd, e.what());
    } catch (const std::bad_alloc&) {
        Report(stderr_fd, "out of memory");
    }
    return kExitFailure;
}

}  // namespace roz::cli
