// SPDX-License-Identifier: MIT
// The inside of ParallelStream: the text cut into blocks on the calling
// thread (engine/parallel.cpp) and the blocks' tasks on every thread
// (engine/internal/parallel_tasks.cpp). Internal to the engine.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/parallel.h"
#include "engine/stream.h"

namespace roz {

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
        const CompiledVocabulary& vocabulary, Generator* generator, Parallelism parallelism);
    ~Run();

    // ParallelStream's Feed, Flush and Finish.
    void Feed(std::string_view chunk, const Output& out);
    void Flush(const Output& out);
    void Finish(const Output& out);

private:
    enum class State { Rules, Committable, Case, Done };

    // Hands `text` on; the Output may take it.
    static void Put(const Output& out, std::string& text) {
        if (!text.empty()) out(text);
    }

    // Runs `step` of the single stream and hands on what it wrote.
    template <class Step>
    void Single(const Output& out, Step step) {
        singleOut_.clear();
        step(singleOut_);
        Put(out, singleOut_);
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

    // The calling thread's side (engine/parallel.cpp).
    TransformStream StartSingle();
    std::size_t BlockEnd(std::string_view chunk) const;
    void StartWorkers();
    void Dispatch(std::size_t end, std::string_view& chunk, bool last);
    std::vector<std::int32_t> Unspent() const;
    std::unique_ptr<Block> Spare();
    void Recycle(std::unique_ptr<Block> block);
    void Collect(const Output& out, bool all);

    // A stretch too long for a block, on the calling thread, streamed
    // (engine/parallel.cpp): it starts once every block before it is done,
    // with the chance rows they left and the position they reached, and the
    // blocks after it go on from its own.
    struct Stretch {
        Generator cases;  // the case change's generator, at the stretch
        TransformStream rules;
        std::optional<TransformStream> change;
    };
    void Open();
    void StartStretch(const Output& out);
    void FeedStretch(std::string_view text, const Output& out);
    void EndStretch(const Output& out, bool last);
    void PutStretch(const Output& out);

    // The tasks, on any thread (engine/internal/parallel_tasks.cpp).
    void RunTask(Block& block);
    bool TakeUp(std::unique_lock<std::mutex>& lock, Block* mine);
    void Work();
    bool Queue(Block* task);
    bool WakeNext();
    void Rewrite(Block& block) const;
    void ChangeCase(Block& block) const;

    const Direction direction_;
    const TransformSettings settings_;
    const CompiledVocabulary& vocabulary_;
    Generator* generator_;
    const unsigned threads_;
    const std::size_t blockSize_;
    const std::size_t maxInFlight_;
    bool caseChange_ = false;
    bool callerRewrites_ = false;  // the calling thread is one of the threads
    bool cuts_[256] = {};
    std::optional<TransformStream> single_;  // the whole run as one stream
    std::string singleOut_;                  // its output on its way to an Output

    // The calling thread's own.
    std::string pending_;               // input not yet cut into a block
    std::size_t scanned_ = 0;           // bytes of pending_ past blockSize_ known to hold no cut
    bool opened_ = false;               // the draws before the text are made
    TransformStream::Opening opening_;  // set before the first block, then only read
    std::vector<std::unique_ptr<Block>> spare_;  // blocks handed on, to be used again
    std::unique_ptr<Stretch> stretch_;           // the stretch being streamed, if any
    std::string stretchOut_;                     // its rules' output on its way on
    std::string stretchCase_;                    // ... and after the case change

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
    unsigned idle_ = 0;                // threads waiting for a task
    bool waking_ = false;              // a thread was woken and has not looked yet
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace roz
