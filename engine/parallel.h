// SPDX-License-Identifier: MIT
// A transformation over text that arrives in chunks, rewritten in blocks on
// several threads: the output is byte for byte that of TransformStream (and so
// of MangleText / RestoreText over the whole text), in order.
//
//   roz::Parallelism use{.Threads = 2};
//   auto mangle = roz::ParallelStream::Forward(settings, vocabulary, generator, use);
//   std::string out;
//   for (chunk : input) mangle.Feed(chunk, ParallelStream::AppendTo(out));  // blocks done
//   mangle.Finish(ParallelStream::AppendTo(out));  // the rest, smiley and phrase
//
// The text is cut into blocks of about Parallelism::BlockSize bytes, each
// ending at a byte where the stream may cut (TransformStream::Cuts), so no
// rule reaches from one block into the next. The blocks' rules run on the
// threads side by side; what one block passes to the next is carried exactly:
// - A chance row that fired replaces its first occurrence in the whole text.
//   A block runs with the rows that no block before it is known to have
//   spent; when a block before it turns out to have spent a row this block
//   replaced too, the block is rewritten again without that row.
// - The case change needs the number of characters before the block: the
//   blocks' case changes run once the rules of every block before them are
//   done. Alternating goes on with the parity of that number; Random skips
//   the generator by that many draws (Generator::Skip).
// - The smiley and the phrase are appended to the last block and
//   case-changed with it.
// Memory is bounded by a few blocks per thread: once 2 × Threads + 2 are in
// flight, Feed waits until the oldest is done. A stretch longer than eight
// blocks (or 1 MiB) without a cut is not held for one block: once the blocks before it
// are done, the calling thread rewrites it as it comes (TransformStream, which
// streams it), with the chance rows and the position they left, and the
// blocks after it go on from it.
//
// Some runs gain nothing from blocks or carry more than the above between
// them; they are one TransformStream, on the calling thread: Threads = 1;
// the Random case mode with M = 0 (no output is ever written); and KeepLinks
// (the stream holds text back until a character no link holds, and the case
// change skips the links, which only the stream that found them knows). A
// text shorter than one block is one TransformStream too, started at Finish:
// no thread is started for it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/settings.h"

namespace roz {

struct Parallelism {
    // Threads that rewrite blocks, started beside the calling thread, which
    // meanwhile cuts the text into blocks and hands their outputs on (and
    // its caller reads and writes); with as many as the process has cores
    // (AvailableCores), the calling thread is one of them and rewrites a
    // queued block whenever it would wait. 1 is TransformStream itself, on
    // the calling thread.
    unsigned Threads = 1;
    // Bytes per block: a block ends at the last cut before this size, or at
    // the first cut after it when there is none before. Tests make it a few
    // bytes, so that every dependency crosses a block edge. The default
    // keeps a block and its output in the second-level cache, and the
    // buffers of all blocks in flight (used again from block to block) at a
    // few MiB: memory the system maps afresh costs more than the rewriting
    // of a short input saves.
    std::size_t BlockSize = std::size_t{128} << 10;
};

class ParallelStream {
public:
    // As TransformStream::Forward: the draws before the text, then the rules
    // block by block, the smiley and phrase, the case change. `generator`
    // must outlive the stream.
    static ParallelStream Forward(const TransformSettings& settings,
                                  const CompiledVocabulary& vocabulary, Generator& generator,
                                  Parallelism parallelism);
    // As TransformStream::Reverse; the blocks depend on nothing before them.
    static ParallelStream Reverse(const TransformSettings& settings,
                                  const CompiledVocabulary& vocabulary, Parallelism parallelism);

    ~ParallelStream();
    ParallelStream(ParallelStream&&) noexcept;
    ParallelStream& operator=(ParallelStream&&) noexcept;

    // The output goes to an Output piece by piece, in order, none empty: a
    // block's output in the block's own buffer, which the Output may take
    // (move or swap it out, leaving any string in its place, which the
    // stream empties and uses again), so that no byte is copied on its way.
    //   mangle.Feed(chunk, [&](std::string& piece) { Write(piece); });
    //   mangle.Feed(chunk, [&](std::string& piece) { queue.push_back(std::move(piece)); });
    //   mangle.Feed(chunk, ParallelStream::AppendTo(out));  // appended to a string
    using Output = std::function<void(std::string& piece)>;
    static Output AppendTo(std::string& out);

    // Takes the next chunk and hands on the output of the blocks finished so
    // far; it may lag behind what TransformStream::Feed gives.
    void Feed(std::string_view chunk, const Output& out);
    // Hands on everything TransformStream::Feed would have given by now: the
    // output of every complete stretch fed so far. Waits for the blocks in
    // flight. Feed may go on afterwards.
    void Flush(const Output& out);
    // Hands on the rest of the output, as TransformStream::Finish.
    void Finish(const Output& out);

private:
    class Run;
    explicit ParallelStream(std::unique_ptr<Run> run);

    std::unique_ptr<Run> run_;
};

// The threads the process may run on (its CPU affinity), at least 1.
unsigned AvailableCores();

}  // namespace roz
