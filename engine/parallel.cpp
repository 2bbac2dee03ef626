// SPDX-License-Identifier: MIT
// ParallelStream on the calling thread: the text cut into blocks as it comes,
// the blocks handed to the threads and their outputs handed on in order. The
// blocks' tasks are in engine/internal/parallel_tasks.cpp.
#include "engine/parallel.h"

#include <sched.h>

#include <algorithm>

#include "engine/internal/char_count.h"
#include "engine/internal/parallel_run.h"

namespace roz {

unsigned AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

ParallelStream::Run::Run(Direction direction, const TransformSettings& settings,
                         const CompiledVocabulary& vocabulary, Generator* generator,
                         Parallelism parallelism)
    : direction_(direction),
      settings_(settings),
      vocabulary_(vocabulary),
      generator_(generator),
      threads_(std::max(1u, parallelism.Threads)),
      blockSize_(std::max<std::size_t>(1, parallelism.BlockSize)),
      maxInFlight_(2 * static_cast<std::size_t>(threads_) + 2) {
    const bool forward = direction_ == Direction::Forward;
    caseChange_ = forward && settings_.CaseMode != TCaseMode::Off;
    const bool alone =
        threads_ == 1 ||
        (forward && settings_.CaseMode == TCaseMode::Random && settings_.CaseModulus == 0) ||
        settings_.KeepLinks;
    if (alone) {
        single_.emplace(StartSingle());
        return;
    }
    const TransformStream probe = forward
                                      ? TransformStream::ForwardRules(settings_, vocabulary_, {})
                                      : TransformStream::Reverse(settings_, vocabulary_);
    for (int b = 0; b < 256; ++b) cuts_[b] = probe.Cuts(static_cast<char>(b));
}

ParallelStream::Run::~Run() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void ParallelStream::Run::Feed(std::string_view chunk, const Output& out) {
    if (single_) {
        Single(out, [&](std::string& text) { single_->Feed(chunk, text); });
        return;
    }
    if (stretch_) {
        std::size_t cut = 0;
        while (cut < chunk.size() && !cuts_[static_cast<unsigned char>(chunk[cut])]) ++cut;
        if (cut == chunk.size()) {
            FeedStretch(chunk, out);
            return;
        }
        FeedStretch(chunk.substr(0, cut + 1), out);
        EndStretch(out, false);
        chunk.remove_prefix(cut + 1);
    }
    // Blocks are cut from pending_ and the chunk as they follow each
    // other, so that every byte is copied once, into its block. A chunk of
    // many blocks hands on the outputs done meanwhile and keeps to the
    // blocks in flight allowed.
    for (std::size_t end = BlockEnd(chunk); end != 0;) {
        StartWorkers();
        Dispatch(end, chunk, false);
        end = BlockEnd(chunk);
        if (end != 0) Collect(out, false);
    }
    pending_.append(chunk);
    if (pending_.size() >= blockSize_) scanned_ = pending_.size();
    // No cut in all of it: a stretch longer than a few blocks is streamed
    // rather than held for one block, at the latest where TransformStream
    // would stream it.
    if (pending_.size() >= std::min(8 * blockSize_, std::size_t{1} << 20)) {
        StartStretch(out);
        return;
    }
    Collect(out, false);
}

void ParallelStream::Run::Flush(const Output& out) {
    if (single_ || stretch_) return;
    std::size_t end = pending_.size();
    while (end > 0 && !cuts_[static_cast<unsigned char>(pending_[end - 1])]) --end;
    std::string_view none;
    if (end > 0) Dispatch(end, none, false);
    Collect(out, true);
}

void ParallelStream::Run::Finish(const Output& out) {
    if (!single_ && !opened_) {
        // Nothing was cut off: the text is one stream's.
        single_.emplace(StartSingle());
        Single(out, [&](std::string& text) { single_->Feed(pending_, text); });
        pending_.clear();
    }
    if (single_) {
        Single(out, [&](std::string& text) { single_->Finish(text); });
        return;
    }
    if (stretch_) {
        EndStretch(out, true);
    } else {
        std::string_view none;
        Dispatch(pending_.size(), none, true);
        Collect(out, true);
    }
    if (!caseChange_) {
        std::string ending = opening_.Ending;
        Put(out, ending);
    }
}

TransformStream ParallelStream::Run::StartSingle() {
    if (direction_ == Direction::Reverse) return TransformStream::Reverse(settings_, vocabulary_);
    return TransformStream::Forward(settings_, vocabulary_, *generator_);
}

// The length of the block to cut off the front of pending_ followed
// by `chunk`, or 0.
std::size_t ParallelStream::Run::BlockEnd(std::string_view chunk) const {
    const std::size_t held = pending_.size();
    const std::size_t size = held + chunk.size();
    if (size < blockSize_) return 0;
    const auto cut = [&](std::size_t i) {
        return cuts_[static_cast<unsigned char>(i < held ? pending_[i] : chunk[i - held])];
    };
    for (std::size_t i = blockSize_; i > 0; --i) {
        if (cut(i - 1)) return i;
    }
    for (std::size_t i = std::max(blockSize_, scanned_); i < size; ++i) {
        if (cut(i)) return i + 1;
    }
    return 0;
}

// The threads rewrite the blocks beside the calling thread, which cuts
// them and hands their outputs on (and kudrnej's reads, checks and
// writes) meanwhile and waits when it is ahead. With a thread for every
// core the calling thread is one of them instead: it rewrites the next
// queued block whenever it would wait, so that no core runs two.
void ParallelStream::Run::StartWorkers() {
    if (!workers_.empty() || threads_ < 2) return;
    callerRewrites_ = threads_ >= AvailableCores();
    const unsigned started = callerRewrites_ ? threads_ - 1 : threads_;
    for (unsigned i = 0; i < started; ++i) workers_.emplace_back([this] { Work(); });
}

// Cuts the first `end` bytes of pending_ followed by `chunk` off as the
// next block; `chunk` loses what went into it. Blocks and their buffers
// are used again, so that a long run allocates (and the system maps
// fresh pages) only for its first few blocks.
void ParallelStream::Run::Dispatch(std::size_t end, std::string_view& chunk, bool last) {
    Open();
    std::unique_ptr<Block> block = Spare();
    if (end < pending_.size()) {
        block->input.assign(pending_, 0, end);
        pending_.erase(0, end);
    } else {
        // The block starts with all of pending_: its buffer becomes the
        // block's, and the block's emptied one holds what comes next, so
        // that the bytes held back from the chunk before are not copied
        // a second time.
        const std::size_t held = pending_.size();
        if (held > 0) block->input.swap(pending_);
        block->input.append(chunk.substr(0, end - held));
        chunk.remove_prefix(end - held);
    }
    scanned_ = 0;
    block->last = last;
    Block* b = block.get();
    std::unique_lock lock(mutex_);
    b->live = Unspent();
    blocks_.push_back(std::move(block));
    if (workers_.empty()) {
        lock.unlock();
        RunTask(*b);
    } else {
        const bool wake = Queue(b);
        lock.unlock();
        if (wake) wake_.notify_one();
    }
}

// The draws before the text, before the first block or stretch.
void ParallelStream::Run::Open() {
    if (opened_) return;
    opened_ = true;
    if (direction_ == Direction::Forward) {
        opening_ = TransformStream::Open(settings_, vocabulary_, *generator_);
    }
}

// pending_ holds no cut: it is the start of a stretch, rewritten by the
// calling thread as one stream from here to the stretch's end.
void ParallelStream::Run::StartStretch(const Output& out) {
    Open();
    Collect(out, true);
    const bool forward = direction_ == Direction::Forward;
    std::unique_lock lock(mutex_);
    stretch_ = std::make_unique<Stretch>(
        Stretch{opening_.Cases,
                forward ? TransformStream::ForwardRules(settings_, vocabulary_, Unspent())
                        : TransformStream::Reverse(settings_, vocabulary_),
                std::nullopt});
    if (caseChange_) {
        if (settings_.CaseMode == TCaseMode::Random) stretch_->cases.Skip(position_);
        stretch_->change.emplace(
            TransformStream::CaseChange(settings_, stretch_->cases, position_));
    }
    lock.unlock();
    FeedStretch(pending_, out);
    pending_.clear();
    pending_.shrink_to_fit();
    scanned_ = 0;
}

void ParallelStream::Run::FeedStretch(std::string_view text, const Output& out) {
    stretchOut_.clear();
    stretch_->rules.Feed(text, stretchOut_);
    PutStretch(out);
}

// The stretch ends: its rest, and for the last, the smiley and the phrase
// with it through the case change.
void ParallelStream::Run::EndStretch(const Output& out, bool last) {
    stretchOut_.clear();
    stretch_->rules.Finish(stretchOut_);
    if (last && caseChange_) stretchOut_.append(opening_.Ending);
    PutStretch(out);
    if (stretch_->change) {
        stretchCase_.clear();
        stretch_->change->Finish(stretchCase_);
        Put(out, stretchCase_);
    }
    std::lock_guard lock(mutex_);
    const std::vector<std::int32_t> spent = stretch_->rules.Spent();
    spent_.insert(spent_.end(), spent.begin(), spent.end());
    stretch_.reset();
}

// What the stretch's rules gave, on through the case change; the blocks
// after the stretch count their positions on from it.
void ParallelStream::Run::PutStretch(const Output& out) {
    if (!stretch_->change) {
        Put(out, stretchOut_);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        position_ += detail::CountChars(stretchOut_);
    }
    stretchCase_.clear();
    stretch_->change->Feed(stretchOut_, stretchCase_);
    Put(out, stretchCase_);
}

// Under the lock: the fired chance rows that no block taken up has spent.
std::vector<std::int32_t> ParallelStream::Run::Unspent() const {
    std::vector<std::int32_t> live;
    for (const std::int32_t rule : opening_.Fired) {
        if (std::find(spent_.begin(), spent_.end(), rule) == spent_.end()) live.push_back(rule);
    }
    return live;
}

std::unique_ptr<ParallelStream::Run::Block> ParallelStream::Run::Spare() {
    if (spare_.empty()) {
        // Room for a block a little over its size and a longer output,
        // so that the buffers are seldom allocated again.
        auto block = std::make_unique<Block>();
        block->input.reserve(blockSize_ + blockSize_ / 2);
        block->text.reserve(blockSize_ + blockSize_ / 2);
        return block;
    }
    std::unique_ptr<Block> block = std::move(spare_.back());
    spare_.pop_back();
    block->input.clear();
    block->text.clear();
    block->live.clear();
    block->spent.clear();
    block->chars = 0;
    block->position = 0;
    block->committed = false;
    block->state = State::Rules;
    block->error = nullptr;
    return block;
}

void ParallelStream::Run::Recycle(std::unique_ptr<Block> block) {
    if (spare_.size() <= maxInFlight_) spare_.push_back(std::move(block));
}

void ParallelStream::Run::Collect(const Output& out, bool all) {
    std::unique_lock lock(mutex_);
    while (!blocks_.empty()) {
        Block& front = *blocks_.front();
        if (front.error) std::rethrow_exception(front.error);
        if (front.state == State::Done) {
            std::unique_ptr<Block> done = std::move(blocks_.front());
            blocks_.pop_front();
            lock.unlock();
            Put(out, caseChange_ ? done->input : done->text);
            Recycle(std::move(done));
            lock.lock();
            continue;
        }
        if (!all && blocks_.size() <= maxInFlight_) break;
        if (!tasks_.empty() && (workers_.empty() || callerRewrites_)) {
            Block* task = tasks_.front();
            tasks_.pop_front();
            lock.unlock();
            RunTask(*task);
            lock.lock();
            continue;
        }
        done_.wait(lock);
    }
}

ParallelStream ParallelStream::Forward(const TransformSettings& settings,
                                       const CompiledVocabulary& vocabulary, Generator& generator,
                                       Parallelism parallelism) {
    return ParallelStream(
        std::make_unique<Run>(Direction::Forward, settings, vocabulary, &generator, parallelism));
}

ParallelStream ParallelStream::Reverse(const TransformSettings& settings,
                                       const CompiledVocabulary& vocabulary,
                                       Parallelism parallelism) {
    return ParallelStream(
        std::make_unique<Run>(Direction::Reverse, settings, vocabulary, nullptr, parallelism));
}

ParallelStream::ParallelStream(std::unique_ptr<Run> run) : run_(std::move(run)) {}
ParallelStream::~ParallelStream() = default;
ParallelStream::ParallelStream(ParallelStream&&) noexcept = default;
ParallelStream& ParallelStream::operator=(ParallelStream&&) noexcept = default;
void ParallelStream::Feed(std::string_view chunk, const Output& out) { run_->Feed(chunk, out); }
void ParallelStream::Flush(const Output& out) { run_->Flush(out); }
void ParallelStream::Finish(const Output& out) { run_->Finish(out); }

ParallelStream::Output ParallelStream::AppendTo(std::string& out) {
    return [&out](std::string& piece) { out.append(piece); };
}

}  // namespace roz
