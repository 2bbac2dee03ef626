// SPDX-License-Identifier: MIT
#include "cli/writing_thread.h"

#include <sys/stat.h>

#include "cli/writer.h"

namespace roz::cli {

bool WorthAThread(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return false;
    return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

namespace {

// Pieces larger than this are queued as they are; smaller ones written by
// Write are gathered into the piece before them.
constexpr std::size_t kGather = std::size_t{64} << 10;

// Written pieces kept to be given back by Take.
constexpr std::size_t kSpares = 16;

}  // namespace

WritingThread::WritingThread(int fd) : fd_(fd), thread_([this] { Work(); }) {}

WritingThread::~WritingThread() { End(); }

void WritingThread::WaitForRoom(std::unique_lock<std::mutex>& lock) {
    room_.wait(lock, [&] { return waiting_ < kRoom || error_; });
    if (error_) std::rethrow_exception(error_);
}

// Under the lock, which it releases: queues `bytes` and wakes the thread
// when it may be waiting for them.
void WritingThread::Queue(std::unique_lock<std::mutex>& lock, std::string&& bytes) {
    waiting_ += bytes.size();
    filling_.push_back(std::move(bytes));
    const bool first = filling_.size() == 1;
    lock.unlock();
    if (first) filled_.notify_one();
}

// Under the lock: a string written before, emptied, or a new one.
std::string WritingThread::Spare() {
    if (spare_.empty()) return {};
    std::string spare = std::move(spare_.back());
    spare_.pop_back();
    return spare;
}

void WritingThread::Write(std::string_view bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(mutex_);
    WaitForRoom(lock);
    if (!filling_.empty() && filling_.back().size() < kGather) {
        filling_.back().append(bytes);
        waiting_ += bytes.size();
        return;
    }
    std::string piece = Spare();
    piece.assign(bytes);
    Queue(lock, std::move(piece));
}

void WritingThread::Take(std::string& bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(mutex_);
    WaitForRoom(lock);
    std::string taken = std::move(bytes);
    bytes = Spare();
    Queue(lock, std::move(taken));
}

void WritingThread::Finish() {
    End();
    if (error_) std::rethrow_exception(error_);
}

void WritingThread::End() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    filled_.notify_one();
    thread_.join();
}

void WritingThread::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        filled_.wait(lock, [&] { return !filling_.empty() || ending_; });
        if (filling_.empty()) return;
        writing_.swap(filling_);
        waiting_ = 0;
        const bool failed = error_ != nullptr;
        lock.unlock();
        room_.notify_one();
        std::exception_ptr error;
        if (!failed) {
            try {
                WriteAll(fd_, writing_);
            } catch (...) {
                error = std::current_exception();
            }
        }
        lock.lock();
        for (std::string& piece : writing_) {
            if (spare_.size() == kSpares) break;
            piece.clear();
            spare_.push_back(std::move(piece));
        }
        writing_.clear();
        if (error) {
            error_ = error;
            room_.notify_one();
        }
    }
}

}  // namespace roz::cli
