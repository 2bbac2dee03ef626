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
// The text is cut right after the first line break once a piece holds
// PieceSize bytes. All the stream carries over a line break is its State
// (mender.h): the counts of letters and accented letters, the language
// model's history and whether a sentence starts. The calling thread counts
// the letters of the text as it comes (a Counter stream: cheap, no
// decoding), so each piece starts with the exact counts; the rest is
// guessed by mending the last few lines before the piece (after a blank
// line the guess is exact). Each piece is mended on a thread from its
// start state, fed the same chunks as the whole stream would have been (a
// stretch too long for a line is cut where the chunks end). Pieces are
// handed on in order, and one whose guessed start is not the state the
// piece before it ended in is mended again from that state first, so the
// output is the stream's whatever the guess.
// It uses at most 8 threads, the memo shared out among them (mender.h).
// Memory is bounded by a few pieces per thread: once 2 × threads + 2 are in
// flight, Feed mends queued pieces itself until the oldest is done. Text
// without a line break for 4 × PieceSize bytes, and text after a Flush
// until the next cut, is mended on the calling thread once the pieces
// before it are handed on. A text shorter than one piece starts no thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mending/mender.h"

namespace roz::mending {

class ParallelMend {
public:
    // The bytes a piece holds before it is cut at the next line break; tests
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
