// SPDX-License-Identifier: MIT
// ParallelStream's tasks: a block's rules, the blocks taken up in order
// (the chance rows spent and the position), a block's case change.
#include <algorithm>

#include "engine/internal/char_count.h"
#include "engine/internal/parallel_run.h"

namespace roz {

using detail::CountChars;

// Runs the block's next task. After its rules, the blocks whose rules
// are done are taken up in order (TakeUp), and when this block is among
// them its case change follows at once, while its text is still in the
// cache.
void ParallelStream::Run::RunTask(Block& block) {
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
bool ParallelStream::Run::TakeUp(std::unique_lock<std::mutex>& lock, Block* mine) {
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
        const bool spentTwice = std::any_of(block.spent.begin(), block.spent.end(), [&](auto rule) {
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
        } else if (Queue(&block)) {
            wake_.notify_one();
        }
    }
    takingUp_ = false;
    return caseNow;
}

// Under the lock: queues a task; true when the caller is to wake a thread
// for it (after the lock, if it can).
bool ParallelStream::Run::Queue(Block* task) {
    tasks_.push_back(task);
    return WakeNext();
}

// Under the lock: a thread is to be woken for the tasks queued. One is
// woken at a time, and it wakes the next if tasks are still queued once
// it has taken one: the calling thread, which queues a block for each
// 128 KiB it reads, then seldom wakes a thread itself, and never waits
// inside the wake-up for the threads that another one woke.
bool ParallelStream::Run::WakeNext() {
    if (tasks_.empty() || idle_ == 0 || waking_) return false;
    waking_ = true;
    return true;
}

void ParallelStream::Run::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        while (!stop_ && tasks_.empty()) {
            ++idle_;
            wake_.wait(lock);
            --idle_;
            waking_ = false;
        }
        if (stop_) return;
        Block* task = tasks_.front();
        tasks_.pop_front();
        const bool next = WakeNext();
        lock.unlock();
        if (next) wake_.notify_one();
        RunTask(*task);
        lock.lock();
    }
}

// The rules over one block, with the chance rows of block.live.
// The input is kept only while a block before may turn out to have
// spent a row that this one spent too.
void ParallelStream::Run::Rewrite(Block& block) const {
    std::string& out = block.text;
    out.clear();
    out.reserve(block.input.size() + block.input.size() / 4 + 64);
    if (direction_ == Direction::Reverse) {
        TransformStream stream = TransformStream::Reverse(settings_, vocabulary_);
        stream.Feed(block.input, out);
        stream.Finish(out);
    } else {
        TransformStream stream = TransformStream::ForwardRules(settings_, vocabulary_, block.live);
        stream.Feed(block.input, out);
        stream.Finish(out);
        block.spent = stream.Spent();
    }
    if (caseChange_) block.chars = CountChars(out);
    if (block.spent.empty()) block.input.clear();
}

void ParallelStream::Run::ChangeCase(Block& block) const {
    Generator cases = opening_.Cases;
    if (settings_.CaseMode == TCaseMode::Random) cases.Skip(block.position);
    TransformStream stream = TransformStream::CaseChange(settings_, cases, block.position);
    block.input.clear();
    block.input.reserve(block.text.size());
    stream.Feed(block.text, block.input);
    stream.Finish(block.input);
    block.text.clear();
}

}  // namespace roz
