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

WritingThread::WritingThread(int fd) : fd_(fd), thread_([this] { Work(); }) {}

WritingThread::~WritingThread() { End(); }

void WritingThread::Write(std::string_view bytes) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return filling_.size() < kRoom || error_; });
    if (error_) std::rethrow_exception(error_);
    filling_.append(bytes);
    lock.unlock();
    filled_.notify_one();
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
        writing_.clear();
        lock.lock();
        if (error) {
            error_ = error;
            room_.notify_one();
        }
    }
}

}  // namespace roz::cli
