// SPDX-License-Identifier: MIT
// The dictionary mode over several threads: a Mender::Stream's output, byte
// for byte, from text mended piece by piece side by side, in order.
//
//   ParallelMend mend(mender, /*rows=*/true, /*threads=*/4);
//   std::string out;
//   for (chunk : input) mend.Feed(chunk, out);  // the pieces done so far
//   mend.Finish(out);                           // the rest
//   out == what mender.Start() fed the same chunks gives
//
// Nothing but the count of letters and accented letters reaches over a
// blank line (Mender::Stream::Restart), so the text is cut right after the
// first blank line once a piece holds PieceSize bytes. The calling thread
// counts the letters of each piece as it comes (a Counter stream: cheap, no
// decoding), and each piece is mended on a thread by a stream restarted
// after the counts of all text before it, fed the same chunks as the whole
// stream would have been (a stretch too long for a line is cut where the
// chunks end). Text without a blank line for 4 × PieceSize bytes, and text
// after a Flush until the next cut, is mended on the calling thread, once
// the pieces before it are written: one message per line stays one stream.
// Memory is bounded by a few pieces per thread: once 2 × threads + 2 are in
// flight, Feed mends queued pieces itself until the oldest is done. A text
// shorter than one piece starts no thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mending/mender.h"

namespace roz::mending {

class ParallelMend {
public:
    // The bytes a piece holds before it is cut at the next blank line; tests
    // make it a few bytes.
    static constexpr std::size_t kPieceSize = std::size_t{256} << 10;

    // `mender` must outlive this; `rows` as Mender::Start. With one thread
    // it is one Mender::Stream on the calling thread.
    ParallelMend(const Mender& mender, bool rows, unsigned threads,
                 std::size_t piece_size = kPieceSize);
    ~ParallelMend();
    ParallelMend(const ParallelMend&) = delete;
    ParallelMend& operator=(const ParallelMend&) = delete;

    // As Mender::Stream::Feed, but appends the output of the pieces done so
    // far, which may lag behind the stream's. With `explain` the pieces cut
    // by this call are mended with their --explain lines, appended in order.
    void Feed(std::string_view text, std::string& out, std::string* explain = nullptr);
    // Appends everything Mender::Stream::Feed would have appended by now.
    // Waits for the pieces in flight; Feed may go on afterwards.
    void Flush(std::string& out, std::string* explain = nullptr);
    // Appends the rest, as Mender::Stream::Finish.
    void Finish(std::string& out, std::string* explain = nullptr);

private:
    class Run;
    std::unique_ptr<Run> run_;
};

}  // namespace roz::mending
