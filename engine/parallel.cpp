// SPDX-License-Identifier: MIT
#include "engine/parallel.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/internal/two_byte_block.h"
#include "engine/simd.h"
#include "engine/stream.h"
#include "engine/text.h"

namespace roz {
namespace {

// The characters of `text` as the case change counts them: a valid UTF-8
// sequence is one, and so is every byte outside one (CharSize). Text of
// ASCII and two-byte characters, the common one in Czech, is counted 64
// bytes at a time; the rest goes one character at a time.
std::uint64_t CountChars(std::string_view text) {
    std::uint64_t count = 0;
    const std::size_t n = text.size();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (SimdHas(SimdLevel::Sse2)) {
            // Four blocks at a time, their masks side by side in 64 bits.
            std::uint64_t lead = 0;  // the last byte counted is a lead byte
            for (; i + 64 <= n; i += 64) {
                const detail::TwoByteBlock b0(p + i), b1(p + i + 16), b2(p + i + 32),
                    b3(p + i + 48);
                const auto join = [](unsigned m0, unsigned m1, unsigned m2, unsigned m3) {
                    return std::uint64_t{m0} | std::uint64_t{m1} << 16 | std::uint64_t{m2} << 32 |
                           std::uint64_t{m3} << 48;
                };
                const std::uint64_t high = join(b0.high, b1.high, b2.high, b3.high);
                const std::uint64_t continuations =
                    join(b0.continuations, b1.continuations, b2.continuations, b3.continuations);
                const std::uint64_t leads = join(b0.leads, b1.leads, b2.leads, b3.leads);
                if (!detail::OnlyTwoByte(high, continuations, leads, lead)) break;
                count += detail::CountBits64(~continuations);
                lead = leads >> 63;
            }
            // A lead byte is counted once its character is known to be whole.
            i -= lead;
            count -= lead;
        }
#endif
        for (const std::size_t until = std::min(n, i + 16); i < until; ++count) {
            const unsigned char first = p[i];
            if (first < 0x80) {
                ++i;
            } else if (first >= 0xC2 && first <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
                i += 2;
            } else {
                i += CharSize(text, i);
            }
        }
    }
    return count;
}

}  // namespace

unsigned AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// One run: the text cut into blocks, each block's rules and then its case
// change as tasks for the threads, and the blocks' outputs handed on in order.
//
// A block goes through these states: its rules are queued and run on a
// thread (Rules); the blocks whose rules are done are then taken up in order
// by whichever thread finishes one (Committable, TakeUp): the chance rows
// are checked against those the blocks before spent, the block is rewritten
// again if one of them was spent twice, and it gets its position; its case
// change runs next, on the thread that finished its rules when it was taken
// up at once, otherwise queued (Case); then it is Done, and the calling
// thread hands its output on once every block before it has gone.
class ParallelStream::Run {
public:
    Run(Direction direction, const TransformSettings& settings,
        const CompiledVocabulary& vocabulary, Generator* generator, Parallelism parallelism)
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
        const TransformStream probe =
            forward ? TransformStream::ForwardRules(settings_, vocabulary_, {})
                    : TransformStream::Reverse(settings_, vocabulary_);
        for (int b = 0; b < 256; ++b) cuts_[b] = probe.Cuts(static_cast<char>(b));
    }

    ~Run() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    // `Out` is a std::string the output is appended to, or an Output.
    template <class Out>
    void Feed(std::string_view chunk, Out& out) {
        if (single_) {
            Single(out, [&](std::string& text) { single_->Feed(chunk, text); });
            return;
        }
        // Blocks are cut from pending_ and the chunk as they follow each
        // other, so that every byte is copied once, into its block.
        while (true) {
            const std::size_t end = BlockEnd(chunk);
            if (end == 0) break;
            StartWorkers();
            Dispatch(end, chunk, false);
        }
        pending_.append(chunk);
        if (pending_.size() >= blockSize_) scanned_ = pending_.size();
        Collect(out, false);
    }

    template <class Out>
    void Flush(Out& out) {
        if (single_) return;
        std::size_t end = pending_.size();
        while (end > 0 && !cuts_[static_cast<unsigned char>(pending_[end - 1])]) --end;
        std::string_view none;
        if (end > 0) Dispatch(end, none, false);
        Collect(out, true);
    }

    template <class Out>
    void Finish(Out& out) {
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
        std::string_view none;
        Dispatch(pending_.size(), none, true);
        Collect(out, true);
        if (!caseChange_) Put(out, opening_.Ending);
    }

private:
    enum class State { Rules, Committable, Case, Done };

    static void Put(std::string& out, std::string_view text) { out.append(text); }
    static void Put(const Output& out, std::string_view text) {
        if (!text.empty()) out(text);
    }

    // Runs `step` of the single stream, writing into `out` itself when it
    // is a string.
    template <class Out, class Step>
    void Single(Out& out, Step step) {
        if constexpr (std::is_same_v<Out, std::string>) {
            step(out);
        } else {
            singleOut_.clear();
            step(singleOut_);
            Put(out, singleOut_);
        }
    }

    struct Block {
        // The input, kept until no second run can be needed; then the
        // case change's output.
        std::string input;
        std::string text;                // the rules' output
        std::vector<std::int32_t> live;  // the chance rows it ran with
        std::vector<std::int32_t> spent;
        std::uint64_t chars = 0;  // characters of the rules' output
        std::uint64_t position = 0;
        bool last = false;
        bool committed = false;
        State state = State::Rules;
        std::exception_ptr error;
    };

    TransformStream StartSingle() {
        if (direction_ == Direction::Reverse)
            return TransformStream::Reverse(settings_, vocabulary_);
        return TransformStream::Forward(settings_, vocabulary_, *generator_);
    }

    // The length of the block to cut off the front of pending_ followed
    // by `chunk`, or 0.
    std::size_t BlockEnd(std::string_view chunk) const {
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

    // The calling thread is one of the threads: it rewrites blocks too
    // while it waits (Collect), so threads_ - 1 are started.
    void StartWorkers() {
        if (!workers_.empty() || threads_ < 2) return;
        for (unsigned i = 1; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
    }

    // Cuts the first `end` bytes of pending_ followed by `chunk` off as the
    // next block; `chunk` loses what went into it. Blocks and their buffers
    // are used again, so that a long run allocates (and the system maps
    // fresh pages) only for its first few blocks.
    void Dispatch(std::size_t end, std::string_view& chunk, bool last) {
        if (!opened_) {
            opened_ = true;
            if (direction_ == Direction::Forward) {
                opening_ = TransformStream::Open(settings_, vocabulary_, *generator_);
            }
        }
        std::unique_ptr<Block> block = Spare();
        if (end <= pending_.size()) {
            block->input.assign(pending_, 0, end);
            pending_.erase(0, end);
        } else {
            block->input.assign(pending_);
            block->input.append(chunk.substr(0, end - pending_.size()));
            chunk.remove_prefix(end - pending_.size());
            pending_.clear();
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
            tasks_.push_back(b);
            lock.unlock();
            wake_.notify_one();
        }
    }

    // Under the lock: the fired chance rows that no block taken up has spent.
    std::vector<std::int32_t> Unspent() const {
        std::vector<std::int32_t> live;
        for (const std::int32_t rule : opening_.Fired) {
            if (std::find(spent_.begin(), spent_.end(), rule) == spent_.end()) live.push_back(rule);
        }
        return live;
    }

    std::unique_ptr<Block> Spare() {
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

    void Recycle(std::unique_ptr<Block> block) {
        if (spare_.size() <= maxInFlight_) spare_.push_back(std::move(block));
    }

    // Hands on the output of the blocks done, in order; with `all` until
    // every block is done, otherwise until few enough are in flight. Rather
    // than wait, the calling thread runs the next queued task itself: the
    // threads started and this one keep as many cores busy as were asked
    // for, and none waits for the others to be woken. A block's output goes
    // to `out` straight from its buffer, outside the lock.
    template <class Out>
    void Collect(Out& out, bool all) {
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
            if (!tasks_.empty()) {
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

    // Runs the block's next task. After its rules, the blocks whose rules
    // are done are taken up in order (TakeUp), and when this block is among
    // them its case change follows at once, while its text is still in the
    // cache.
    void RunTask(Block& block) {
        std::exception_ptr error;
        const bool rules = block.state == State::Rules;
        try {
            if (rules) {
                Rewrite(block);
            } else {
                ChangeCase(block);
            }
        } catch (...) {
            error = std::current_exception();
        }
        std::unique_lock lock(mutex_);
        block.error = error;
        bool caseNow = false;
        const std::size_t doneBefore = doneCount_;
        if (rules) {
            block.state = State::Committable;
            caseNow = TakeUp(lock, &block);
        } else {
            block.state = State::Done;
            ++doneCount_;
        }
        // Only a block that is done can let the calling thread go on.
        const bool wake = doneCount_ != doneBefore;
        lock.unlock();
        if (wake) done_.notify_all();
        if (caseNow) RunTask(block);
    }

    // Under the lock, on any thread: takes up the blocks whose rules are
    // done, in order, as far as the first that is not: the chance rows
    // against those spent before, and the position. Queues their case
    // changes, but returns true instead for `mine`, which the caller runs.
    // One thread at a time does this; a block that another thread finishes
    // meanwhile is taken up by the thread at it.
    bool TakeUp(std::unique_lock<std::mutex>& lock, Block* mine) {
        if (takingUp_) return false;
        takingUp_ = true;
        bool caseNow = false;
        while (true) {
            Block* next = nullptr;
            for (const auto& block : blocks_) {
                if (!block->committed) {
                    next = block.get();
                    break;
                }
            }
            if (next == nullptr || next->state != State::Committable) break;
            Block& block = *next;
            const bool spentTwice =
                std::any_of(block.spent.begin(), block.spent.end(), [&](auto rule) {
                    return std::find(spent_.begin(), spent_.end(), rule) != spent_.end();
                });
            if (!block.error && spentTwice) {
                // A block before this one replaced a row this one replaced
                // too: the first occurrence was there, so this block runs
                // again without the rows spent before it.
                block.live = Unspent();
                lock.unlock();
                try {
                    Rewrite(block);
                } catch (...) {
                    block.error = std::current_exception();
                }
                lock.lock();
            }
            block.input.clear();
            block.committed = true;
            spent_.insert(spent_.end(), block.spent.begin(), block.spent.end());
            block.position = position_;
            position_ += block.chars;
            if (block.error || !caseChange_) {
                block.state = State::Done;
                ++doneCount_;
                continue;
            }
            if (block.last) block.text.append(opening_.Ending);
            block.state = State::Case;
            if (&block == mine) {
                caseNow = true;
            } else if (workers_.empty()) {
                // On the calling thread alone (no thread started).
                lock.unlock();
                RunTask(block);
                lock.lock();
            } else {
                tasks_.push_back(&block);
                wake_.notify_one();
            }
        }
        takingUp_ = false;
        return caseNow;
    }

    void Work() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
            if (stop_) return;
            Block* task = tasks_.front();
            tasks_.pop_front();
            lock.unlock();
            RunTask(*task);
            lock.lock();
        }
    }

    // The rules over one block, with the chance rows of block.live.
    // The input is kept only while a block before may turn out to have
    // spent a row that this one spent too.
    void Rewrite(Block& block) const {
        std::string& out = block.text;
        out.clear();
        out.reserve(block.input.size() + block.input.size() / 4 + 64);
        if (direction_ == Direction::Reverse) {
            TransformStream stream = TransformStream::Reverse(settings_, vocabulary_);
            stream.Feed(block.input, out);
            stream.Finish(out);
        } else {
            TransformStream stream =
                TransformStream::ForwardRules(settings_, vocabulary_, block.live);
            stream.Feed(block.input, out);
            stream.Finish(out);
            block.spent = stream.Spent();
        }
        if (caseChange_) block.chars = CountChars(out);
        if (block.spent.empty()) block.input.clear();
    }

    void ChangeCase(Block& block) const {
        Generator cases = opening_.Cases;
        if (settings_.CaseMode == TCaseMode::Random) cases.Skip(block.position);
        TransformStream stream = TransformStream::CaseChange(settings_, cases, block.position);
        block.input.clear();
        block.input.reserve(block.text.size());
        stream.Feed(block.text, block.input);
        stream.Finish(block.input);
        block.text.clear();
    }

    const Direction direction_;
    const TransformSettings settings_;
    const CompiledVocabulary& vocabulary_;
    Generator* generator_;
    const unsigned threads_;
    const std::size_t blockSize_;
    const std::size_t maxInFlight_;
    bool caseChange_ = false;
    bool cuts_[256] = {};
    std::optional<TransformStream> single_;  // the whole run as one stream
    std::string singleOut_;                  // its output on its way to an Output

    // The calling thread's own.
    std::string pending_;               // input not yet cut into a block
    std::size_t scanned_ = 0;           // bytes of pending_ past blockSize_ known to hold no cut
    bool opened_ = false;               // the draws before the text are made
    TransformStream::Opening opening_;  // set before the first block, then only read
    std::vector<std::unique_ptr<Block>> spare_;  // blocks handed on, to be used again

    // Shared with the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;  // a task is queued, or the run stops
    std::condition_variable done_;  // a block is done
    std::deque<std::unique_ptr<Block>> blocks_;
    std::deque<Block*> tasks_;
    std::vector<std::int32_t> spent_;  // chance rows spent by the blocks taken up
    std::uint64_t position_ = 0;       // characters before the next block to take up
    bool takingUp_ = false;            // a thread is in TakeUp
    std::size_t doneCount_ = 0;        // blocks done so far
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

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
void ParallelStream::Feed(std::string_view chunk, std::string& out) { run_->Feed(chunk, out); }
void ParallelStream::Flush(std::string& out) { run_->Flush(out); }
void ParallelStream::Finish(std::string& out) { run_->Finish(out); }
void ParallelStream::Feed(std::string_view chunk, const Output& out) { run_->Feed(chunk, out); }
void ParallelStream::Flush(const Output& out) { run_->Flush(out); }
void ParallelStream::Finish(const Output& out) { run_->Finish(out); }

}  // namespace roz
