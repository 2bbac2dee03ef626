// SPDX-License-Identifier: MIT
#include "cli/transformer.h"

#include "cli/failure.h"
#include "engine/settings.h"
#include "i18n/messages.h"

namespace roz::cli {
namespace {

// The engine's own error messages, English in the engine and translated when
// reported.
[[maybe_unused]] constexpr const char* kEngineMessages[] = {i18n::TrLater("Division by zero")};

}  // namespace

// Options and vocabulary are kept by reference, so both must outlive this object. A thread count
// of 0 is resolved here, so Parallel() answers correctly before any stream exists.
Transformer::Transformer(const Options& options, const CompiledVocabulary& vocabulary)
    : options_(options),
      vocabulary_(vocabulary),
      parallelism_{.Threads = options.threads == 0 ? AvailableCores() : options.threads} {}

Transformer::~Transformer() = default;

void Transformer::OpenDictionary(const std::function<void(const std::string&)>& report) {
    if (!options_.fix) return;
    try {
        fixer_ = lexicon::Fixer::Open(report);
        // Once mending_ is set, Feed, Flush and Finish go through it and Start is never reached,
        // so this call has to come before the first Feed.
        mending_ = fixer_->StartOn(options_.settings.ReplaceCharacters, parallelism_.Threads);
    } catch (const Error& e) {
        throw Failure(e.what());
    }
}

void Transformer::Feed(std::string_view text, const ParallelStream::Output& out) {
    // After an engine error further text is dropped but nothing is thrown, so the caller goes on
    // reading and checking the input to its end.
    if (text.empty() || failed_) return;
    try {
        if (mending_) {
            std::string mended;
            mending_->Feed(text, mended, ExplainLines());
            if (!mended.empty()) out(mended);
            return;
        }
        Start();
        stream_->Feed(text, out);
    } catch (const Error& e) {
        failed_ = i18n::Tr(e.what());
    }
}

void Transformer::Flush(const ParallelStream::Output& out) {
    // The pause hook can call this before any text has arrived, when neither stream exists yet.
    if ((!stream_ && !mending_) || failed_) return;
    try {
        if (mending_) {
            std::string mended;
            mending_->Flush(mended, ExplainLines());
            if (!mended.empty()) out(mended);
            return;
        }
        stream_->Flush(out);
    } catch (const Error& e) {
        failed_ = i18n::Tr(e.what());
    }
}

// With empty input neither stream was started, so nothing is written. An error kept by Feed or
// Flush, or raised here, is thrown only at the end.
void Transformer::Finish(const ParallelStream::Output& out, std::string& explain) {
    try {
        if (stream_) stream_->Finish(out);
        if (mending_) {
            std::string mended;
            mending_->Finish(mended, ExplainLines());
            if (!mended.empty()) out(mended);
            explain.swap(explain_);
        }
    } catch (const Error& e) {
        failed_ = i18n::Tr(e.what());
    }
    if (failed_) throw Failure(*failed_);
}

void Transformer::Start() {
    if (stream_) return;
    if (options_.direction == Direction::Reverse) {
        stream_ = ParallelStream::Reverse(options_.settings, vocabulary_, parallelism_);
    } else {
        // The generator must be in place before the forward stream is built from it; the reverse
        // stream takes none.
        generator_ = options_.seed ? Generator::Fixed(*options_.seed) : Generator();
        stream_ = ParallelStream::Forward(options_.settings, vocabulary_, generator_, parallelism_);
    }
}

}  // namespace roz::cli
