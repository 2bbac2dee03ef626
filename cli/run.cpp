#include "cli/run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "cli/encoding.h"
#include "cli/version.h"
#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "engine/stream.h"
#include "engine/utf8.h"

namespace roz::cli {
namespace {

constexpr std::string_view kStdinName = "standard input";

// Bytes read from an input at a time: small enough that the block, its text
// and its output stay in the processor's caches, large enough that system
// calls cost nothing worth counting.
constexpr std::size_t kBlockSize = 128 * 1024;

std::string ReadError(std::string_view name, int error) {
    return "cannot read '" + std::string(name) + "': " + std::strerror(error);
}

// The input that holds byte `offset` of the joined text, and the offset within it.
std::pair<std::string_view, std::size_t> Locate(const std::vector<InputText::Source>& sources,
                                                std::size_t offset) {
    const InputText::Source* found = &sources.front();
    for (const auto& source : sources) {
        if (source.start > offset) break;
        found = &source;
    }
    return {found->name, offset - found->start};
}

// Where a UTF-8 sequence that the end of `data` cuts off begins: the start of
// a lead byte whose continuation bytes so far are right but too few, or
// data.size() when the data ends with a whole character or an invalid byte.
std::size_t CutSequenceStart(std::string_view data) {
    const std::size_t n = data.size();
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto lead = static_cast<unsigned char>(data[n - k]);
        if (utf8::IsContinuation(lead)) continue;  // look further back
        if (utf8::SequenceSize(lead) <= k) return n;
        // The second byte's range depends on the lead, as in a full check.
        if (k >= 2 && !utf8::SecondByte(lead).Holds(static_cast<unsigned char>(data[n - k + 1]))) {
            return n;
        }
        return n - k;
    }
    return n;
}

void Report(int fd, std::string_view message) {
    const std::string line = "kudrnej: " + std::string(message) + "\n";
    try {
        WriteAll(fd, line);
    } catch (const Failure&) {
        // Nowhere left to report to; the exit status still tells.
    }
}

// The engine's stream for the run's direction, started with the first text
// that is not empty, so that empty input gives empty output. A division error
// is kept until the whole input has been read and accepted, as refused input
// is reported first.
class Transformer {
public:
    Transformer(const Options& options, const CompiledVocabulary& vocabulary)
        : options_(options), vocabulary_(vocabulary) {}

    void Feed(std::string_view text, std::string& out) {
        if (text.empty() || failed_) return;
        try {
            Start();
            stream_->Feed(text, out);
        } catch (const Error& e) {
            failed_ = e.what();
        }
    }

    void Finish(std::string& out) {
        try {
            if (stream_) stream_->Finish(out);
        } catch (const Error& e) {
            failed_ = e.what();
        }
        if (failed_) throw Failure(*failed_);
    }

private:
    void Start() {
        if (stream_) return;
        if (options_.direction == Direction::Reverse) {
            stream_ = TransformStream::Reverse(options_.settings, vocabulary_);
        } else {
            generator_ = options_.seed ? Generator::Fixed(*options_.seed) : Generator();
            stream_ = TransformStream::Forward(options_.settings, vocabulary_, generator_);
        }
    }

    const Options& options_;
    const CompiledVocabulary& vocabulary_;
    Generator generator_;
    std::optional<TransformStream> stream_;
    std::optional<std::string> failed_;
};

// Encodes and writes the engine's output as it comes: each completed stretch
// at once, so that nothing grows with the length of a line. Output kept back
// (Keep) goes out first with the next Release or Write. For Windows-1250 a
// UTF-8 sequence cut off at the end of the output so far waits for the rest of
// its bytes. The prefix (a byte-order mark) goes out just before the first
// output, or at the end when there is none, so input refused before any output
// still leaves the output empty.
class Output {
public:
    Output(int fd, Encoding encoding) : fd_(fd), encoding_(encoding) {}

    void Prefix(std::string_view bytes) { prefix_ = bytes; }

    // Writes what was kept, then `text`, and empties `text`.
    void Write(std::string& text) {
        Release();
        Emit(text);
        text.clear();
    }

    // Holds `text` back, to be written by the next Release or Write.
    void Keep(std::string& text) {
        kept_ += text;
        text.clear();
    }

    // Writes what was kept.
    void Release() {
        Emit(kept_);
        kept_.clear();
    }

    void Finish() {
        Release();
        SendPrefix();
        Send(held_);
        held_.clear();
    }

private:
    void Emit(std::string_view text) {
        if (text.empty()) return;
        if (encoding_ == Encoding::Utf8) {
            SendPrefix();
            WriteAll(fd_, text);
        } else {
            held_ += text;
            const std::size_t cut = CutSequenceStart(held_);
            Send(std::string_view(held_).substr(0, cut));
            held_.erase(0, cut);
        }
    }

    void SendPrefix() {
        if (prefix_.empty()) return;
        WriteAll(fd_, prefix_);
        prefix_ = {};
    }

    // Windows-1250 only: encodes and writes whole characters.
    void Send(std::string_view text) {
        if (text.empty()) return;
        WriteAll(fd_, EncodeOutput(text, encoding_, written_));
        written_ += text.size();
    }

    int fd_;
    Encoding encoding_;
    std::string_view prefix_;
    std::size_t written_ = 0;  // UTF-8 bytes of the result encoded so far
    std::string kept_;         // output held back until its text is checked
    std::string held_;         // the start of a character cut off at the end
};

}  // namespace

void InputDecoder::BeginInput(std::string name) { sources_.push_back({std::move(name), total_}); }

void InputDecoder::Refuse(std::size_t offset, std::string_view bytes) const {
    const auto [name, local] = Locate(sources_, offset);
    if (encoding_ == Encoding::Utf8) {
        throw Failure(std::string(name) + ": not valid UTF-8 at byte offset " +
                      std::to_string(local) +
                      "; if it is Windows-1250 text, use --encoding=windows-1250");
    }
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes.front())));
    throw Failure(std::string(name) + ": byte " + byte + " at byte offset " +
                  std::to_string(local) + " is not a Windows-1250 character");
}

void InputDecoder::Decode(std::string_view bytes, std::string& text) {
    if (encoding_ == Encoding::Windows1250) {
        Conversion decoded;
        try {
            decoded = FromWindows1250(bytes);
        } catch (const std::runtime_error& e) {
            throw Failure(e.what());
        }
        if (decoded.failed_at) {
            Refuse(total_ + *decoded.failed_at, bytes.substr(*decoded.failed_at));
        }
        total_ += bytes.size();
        text.append(decoded.text);
        return;
    }
    // The held start of a sequence and the new bytes, joined where the text
    // goes; a sequence cut off at the end is taken back out and held.
    const std::size_t start = text.size();
    const std::size_t base = total_ - held_.size();  // where data starts in the joined input
    total_ += bytes.size();
    text.append(held_);
    text.append(bytes);
    const std::string_view data = std::string_view(text).substr(start);
    const std::size_t cut = CutSequenceStart(data);
    if (const auto bad = FindInvalidUtf8(data.substr(0, cut))) {
        Refuse(base + *bad, data.substr(*bad));
    }
    held_.assign(data.substr(cut));
    text.resize(start + cut);
}

void InputDecoder::Finish() {
    if (held_.empty()) return;
    const std::size_t bad = FindInvalidUtf8(held_).value_or(0);
    Refuse(total_ - held_.size() + bad, std::string_view(held_).substr(bad));
}

std::string DecodeInput(const InputText& input, Encoding encoding) {
    InputDecoder decoder(encoding);
    std::string text;
    for (std::size_t i = 0; i < input.sources.size(); ++i) {
        const std::size_t start = input.sources[i].start;
        const std::size_t end =
            i + 1 < input.sources.size() ? input.sources[i + 1].start : input.bytes.size();
        decoder.BeginInput(input.sources[i].name);
        decoder.Decode(std::string_view(input.bytes).substr(start, end - start), text);
    }
    decoder.Finish();
    return text;
}

std::string EncodeOutput(std::string_view text, Encoding encoding, std::size_t offset) {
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
                      std::to_string(offset + *encoded.failed_at) + " of the UTF-8 result)");
    }
    return std::move(encoded.text);
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno == EPIPE) {
            throw OutputClosed();
        } else if (errno != EINTR) {
            throw Failure(std::string("write error: ") + std::strerror(errno));
        }
    }
}

void EndByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
    raise(SIGPIPE);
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
        static const std::vector<std::string> kStdinOnly = {"-"};
        const CompiledVocabulary vocabulary(VocabularyStore::Builtin(), options.direction);
        InputDecoder decoder(options.encoding);
        Transformer transformer(options, vocabulary);
        Output output(stdout_fd, options.encoding);
        std::vector<char> block(kBlockSize);
        std::string text;
        std::string result;
        bool at_start = true;  // no text handed on yet
        for (const std::string& file : options.files.empty() ? kStdinOnly : options.files) {
            const bool is_stdin = file == "-";
            const std::string name = is_stdin ? std::string(kStdinName) : file;
            decoder.BeginInput(name);
            const int fd = is_stdin ? stdin_fd : open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) throw Failure(ReadError(file, errno));
            while (true) {
                const ssize_t n = read(fd, block.data(), block.size());
                if (n == 0) break;
                if (n < 0) {
                    if (errno == EINTR) continue;
                    const int error = errno;
                    if (!is_stdin) close(fd);
                    throw Failure(ReadError(name, error));
                }
                text.clear();
                std::string_view bytes(block.data(), static_cast<std::size_t>(n));
                try {
                    // A character cut off at the end of the block before is
                    // checked first, with just the bytes that complete it;
                    // then the output of that block, kept back until now,
                    // is known to come from valid text.
                    while (decoder.Holding() && !bytes.empty()) {
                        decoder.Decode(bytes.substr(0, 1), text);
                        bytes.remove_prefix(1);
                    }
                    if (!decoder.Holding()) output.Release();
                    decoder.Decode(bytes, text);
                } catch (const Failure&) {
                    if (!is_stdin) close(fd);
                    throw;
                }
                // The decoder hands on whole characters only, so the first
                // text that is not empty holds the whole first character.
                if (at_start && !text.empty()) {
                    at_start = false;
                    if (options.encoding == Encoding::Utf8 && text.starts_with(kByteOrderMark)) {
                        text.erase(0, kByteOrderMark.size());
                        output.Prefix(kByteOrderMark);
                    }
                }
                transformer.Feed(text, result);
                // Every byte of a block is checked before its output goes
                // out: a character cut off at its end only with what follows.
                if (decoder.Holding()) {
                    output.Keep(result);
                } else {
                    output.Write(result);
                }
            }
            if (!is_stdin) close(fd);
        }
        decoder.Finish();
        output.Release();
        transformer.Finish(result);
        output.Write(result);
        output.Finish();
        return kExitSuccess;
    } catch (const OutputClosed&) {
        return kOutputClosed;
    } catch (const Failure& e) {
        Report(stderr_fd, e.what());
    } catch (const std::bad_alloc&) {
        Report(stderr_fd, "out of memory");
    }
    return kExitFailure;
}

}  // namespace roz::cli
