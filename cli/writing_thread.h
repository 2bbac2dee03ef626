// SPDX-License-Identifier: MIT
// Bytes written to a descriptor on a thread of their own, so that the thread
// that gives them goes on (reading the next input) while the system writes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace roz::cli {

// A descriptor whose writes copy every byte into the system's buffers (a
// regular file, a pipe, a socket): worth a WritingThread when the caller has
// other work. False for a device (a terminal, /dev/null, where the writes of
// the calling thread cost little or keep their order with the messages) and
// when it cannot tell.
//   WorthAThread(open("/dev/null", O_WRONLY)) == false
bool WorthAThread(int fd);

// Writes the bytes given to `fd` in the order given, as soon as the thread is
// free: Write copies its bytes, Take takes a string's buffer as it is, and
// the thread writes all that waits at once while more comes. Write and Take
// wait while kRoom bytes are waiting to go. A write error is thrown (as
// WriteAll throws it: OutputClosed or Failure) by the next Write or Take or
// by Finish; the bytes after it are dropped.
//   WritingThread out(1);
//   out.Write("ahoj\n");  // copied, on its way
//   out.Take(piece);      // piece's buffer on its way; piece is empty
//   out.Finish();         // all of it written
class WritingThread {
public:
    // Bytes waiting to go before Write and Take wait.
    static constexpr std::size_t kRoom = std::size_t{1} << 20;

    explicit WritingThread(int fd);
    // Writes what was given (an error then is dropped) and ends the thread.
    ~WritingThread();
    WritingThread(const WritingThread&) = delete;
    WritingThread& operator=(const WritingThread&) = delete;

    void Write(std::string_view bytes);
    // As Write, with no copy: takes the buffer of `bytes` and leaves in its
    // place an empty string (one written before, keeping its room, so that
    // the giver's next output seldom needs memory of its own).
    void Take(std::string& bytes);
    // Writes what was given and ends the thread; throws a write's error.
    void Finish();

private:
    void WaitForRoom(std::unique_lock<std::mutex>& lock);
    void Queue(std::unique_lock<std::mutex>& lock, std::string&& bytes);
    std::string Spare();
    void Work();
    void End();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable filled_;    // bytes to write, or the end
    std::condition_variable room_;      // the bytes were taken, or a write failed
    std::vector<std::string> filling_;  // waiting to go, in order
    std::size_t waiting_ = 0;           // their bytes
    std::vector<std::string> writing_;  // the thread's own while it writes
    std::vector<std::string> spare_;    // written and emptied, to be given back
    bool ending_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace roz::cli
