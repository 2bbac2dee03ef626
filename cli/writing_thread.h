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

namespace roz::cli {

// A descriptor whose writes copy every byte into the system's buffers (a
// regular file, a pipe, a socket): worth a WritingThread when the caller has
// other work. False for a device (a terminal, /dev/null, where the writes of
// the calling thread cost little or keep their order with the messages) and
// when it cannot tell.
//   WorthAThread(open("/dev/null", O_WRONLY)) == false
bool WorthAThread(int fd);

// Writes the bytes given to `fd` in the order given, as soon as the thread is
// free: each Write copies its bytes into the buffer being filled, and the
// thread writes the whole buffer at once while the next one fills. Write
// waits while a full buffer (kRoom) is waiting to go. A write error is thrown
// (as WriteAll throws it: OutputClosed or Failure) by the next Write or by
// Finish; the bytes after it are dropped.
//   WritingThread out(1);
//   out.Write("ahoj\n");  // on its way
//   out.Finish();         // all of it written
class WritingThread {
public:
    // Bytes the buffer being filled holds before Write waits.
    static constexpr std::size_t kRoom = std::size_t{1} << 20;

    explicit WritingThread(int fd);
    // Writes what was given (an error then is dropped) and ends the thread.
    ~WritingThread();
    WritingThread(const WritingThread&) = delete;
    WritingThread& operator=(const WritingThread&) = delete;

    void Write(std::string_view bytes);
    // Writes what was given and ends the thread; throws a write's error.
    void Finish();

private:
    void Work();
    void End();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable filled_;  // bytes to write, or the end
    std::condition_variable room_;    // the buffer was taken, or a write failed
    std::string filling_;
    std::string writing_;  // the thread's own while it writes
    bool ending_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace roz::cli
