// SPDX-License-Identifier: MIT
// ParallelMend: pieces cut on the calling thread, mended by the workers (and
// by the calling thread while it waits), handed on in order.
#include "mending/parallel_mend.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace roz::mending {
namespace {

// A stretch of text between two cuts.
struct Piece {
    std::string text;
    std::vector<std::size_t> ends;  // where the chunks fed into it ended
    // The state it is mended from: the counts exact, the rest guessed from
    // `warm` (the last lines before it) or exact where `warm` is empty.
    Mender::Stream::State start;
    std::string warm;
    bool last = false;  // the end of the text: Finish after it
    bool explain = false;
    // Written by the thread that mends it, read once `done`.
    bool done = false;
    std::string out, explained;
    Mender::Stream::State end;  // the stream's state after it
    std::exception_ptr failed;
};

// The lines before a cut that the guess of the state after them reads.
constexpr int kWarmLines = 3;
constexpr std::size_t kWarmBytes = 16 * 1024;

// Mends the piece from its start state, or from the state after its warm
// lines (which becomes its start state), into piece.out.
void MendPiece(Mender::Stream& stream, Piece& piece) {
    if (!piece.warm.empty()) {
        stream.Restart({.history = {}, .sentence_start = true, .counts = piece.start.counts});
        std::string ignored;
        stream.Feed(piece.warm, ignored);
        const Mender::Stream::Counts counts = piece.start.counts;
        piece.start = stream.Now();
        piece.start.counts = counts;
        piece.warm.clear();
    }
    stream.Restart(piece.start);
    std::string* explain = piece.explain ? &piece.explained : nullptr;
    std::size_t begin = 0;
    for (const std::size_t end : piece.ends) {
        stream.Feed(std::string_view(piece.text).substr(begin, end - begin), piece.out, explain);
        begin = end;
    }
    if (piece.last) stream.Finish(piece.out, explain);
    piece.end = stream.Now();
}

}  // namespace

// Each thread keeps its own memo and pieces: past this many threads the
// memory they take grows more than the time they save shrinks.
constexpr unsigned kMostThreads = 8;

class ParallelMend::Run {
public:
    Run(const Mender& mender, bool rows, unsigned threads, std::size_t piece_size)
        : mender_(mender),
          rows_(rows),
          threads_(std::clamp(threads, 1u, kMostThreads)),
          piece_size_(std::max<std::size_t>(1, piece_size)),
          max_in_flight_(2 * static_cast<std::size_t>(threads_) + 2),
          counter_(mender.Counter()),
          own_(mender.Start(rows)),
          open_(std::make_unique<Piece>()) {
        if (threads_ > 1) own_.LimitMemo(Mender::Stream::kMemo / threads_);
    }

    ~Run() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    void Feed(std::string_view text, std::string& out, std::string* explain) {
        if (threads_ == 1) {
            own_.Feed(text, out, explain);
            return;
        }
        while (!text.empty()) {
            // The open piece takes the text up to the first line break once
            // it holds piece_size_ bytes.
            std::size_t take = text.size();
            bool cut = false;
            if (size_ + text.size() >= piece_size_) {
                const std::size_t from = size_ < piece_size_ ? piece_size_ - size_ - 1 : 0;
                const std::size_t eol = text.find('\n', from);
                if (eol != std::string_view::npos) {
                    take = eol + 1;
                    cut = true;
                }
            }
            Append(text.substr(0, take), out, explain);
            text.remove_prefix(take);
            if (cut) Cut(explain);
        }
        if (!direct_ && size_ >= 4 * piece_size_) GoDirect(out, explain);
        Collect(out, explain, max_in_flight_);
    }

    void Flush(std::string& out, std::string* explain) {
        if (threads_ == 1 || direct_) return;
        GoDirect(out, explain);
    }

    void Finish(std::string& out, std::string* explain) {
        if (threads_ > 1 && !direct_ && !workers_.empty()) {
            open_->last = true;
            Dispatch(explain);
            Collect(out, explain, 0);
            return;
        }
        if (threads_ > 1 && !direct_) GoDirect(out, explain);
        own_.Finish(out, explain);
    }

private:
    void Append(std::string_view part, std::string& out, std::string* explain) {
        std::string none;
        counter_.Feed(part, none);
        size_ += part.size();
        if (direct_) {
            own_.Feed(part, out, explain);
            return;
        }
        open_->text.append(part);
        open_->ends.push_back(open_->text.size());
    }

    // The open piece ends here, right after a line break.
    void Cut(std::string* explain) {
        std::string warm;
        if (direct_) {
            // The state is known: the piece before was mended here.
            direct_ = false;
            known_ = own_.Now();
            open_ = std::make_unique<Piece>();
            open_->start = known_;
        } else {
            const std::string& text = open_->text;
            std::size_t begin = text.size() - 1;
            for (int line = 0; line < kWarmLines && begin > 0 && begin != std::string::npos; ++line)
                begin = text.rfind('\n', begin - 1);
            begin = begin == std::string::npos ? 0 : begin + 1;
            begin = std::max(begin, text.size() - std::min(text.size(), kWarmBytes));
            warm = text.substr(begin);
            Dispatch(explain);
            open_->start.counts = counter_.Counted();
            open_->warm = std::move(warm);
        }
        size_ = 0;
    }

    // Queues the open piece and opens the next.
    void Dispatch(std::string* explain) {
        StartWorkers();
        open_->explain = explain != nullptr;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(open_.get());
            flight_.push_back(std::move(open_));
        }
        work_.notify_one();
        open_ = std::make_unique<Piece>();
    }

    // Hands on the pieces in flight in order, each once it is done and all
    // before it are: one mended from a guessed state that is not the state
    // the piece before ended in is mended again from that. Waits (mending
    // queued pieces itself) while more than `keep` are left.
    void Collect(std::string& out, std::string* explain, std::size_t keep) {
        while (!flight_.empty()) {
            Piece& front = *flight_.front();
            {
                std::unique_lock lock(mutex_);
                if (!front.done) {
                    if (flight_.size() <= keep) return;
                    if (!queue_.empty()) {
                        Piece* piece = queue_.front();
                        queue_.pop_front();
                        lock.unlock();
                        Mend(own_, *piece);
                        continue;
                    }
                    done_.wait(lock, [&] { return front.done; });
                }
            }
            if (front.failed) std::rethrow_exception(front.failed);
            if (!(front.start == known_)) {
                front.start = known_;
                front.out.clear();
                front.explained.clear();
                MendPiece(own_, front);
            }
            known_ = front.end;
            out += front.out;
            if (explain) *explain += front.explained;
            flight_.pop_front();
        }
    }

    // Writes every piece in flight, then mends the open piece's text on the
    // calling thread, and what comes to it until the next cut.
    void GoDirect(std::string& out, std::string* explain) {
        Collect(out, explain, 0);
        open_->start = known_;
        open_->warm.clear();
        open_->explain = explain != nullptr;
        MendPiece(own_, *open_);
        out += open_->out;
        if (explain) *explain += open_->explained;
        *open_ = Piece();
        direct_ = true;
    }

    void Mend(Mender::Stream& stream, Piece& piece) {
        try {
            MendPiece(stream, piece);
        } catch (...) {
            piece.failed = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            piece.done = true;
        }
        done_.notify_all();
    }

    void StartWorkers() {
        if (!workers_.empty()) return;
        for (unsigned w = 1; w < threads_; ++w) {
            workers_.emplace_back([this] {
                Mender::Stream stream = mender_.Start(rows_);
                stream.LimitMemo(Mender::Stream::kMemo / threads_);
                while (true) {
                    Piece* piece = nullptr;
                    {
                        std::unique_lock lock(mutex_);
                        work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                        if (stop_) return;
                        piece = queue_.front();
                        queue_.pop_front();
                    }
                    Mend(stream, *piece);
                }
            });
        }
    }

    const Mender& mender_;
    const bool rows_;
    const unsigned threads_;
    const std::size_t piece_size_;
    const std::size_t max_in_flight_;

    // The calling thread's.
    Mender::Stream counter_;  // fed all text: the counts at each cut
    Mender::Stream own_;      // the direct text, pieces mended while waiting or again
    std::unique_ptr<Piece> open_;
    std::size_t size_ = 0;                       // bytes in the open piece
    bool direct_ = false;                        // the open piece is fed to own_ as it comes
    Mender::Stream::State known_;                // after the pieces handed on
    std::deque<std::unique_ptr<Piece>> flight_;  // in order

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Piece*> queue_;  // in flight, not yet started
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

ParallelMend::ParallelMend(const Mender& mender, bool rows, unsigned threads,
                           std::size_t piece_size)
    : run_(std::make_unique<Run>(mender, rows, threads, piece_size)) {}

ParallelMend::~ParallelMend() = default;

void ParallelMend::Feed(std::string_view text, std::string& out, std::string* explain) {
    run_->Feed(text, out, explain);
}

void ParallelMend::Flush(std::string& out, std::string* explain) { run_->Flush(out, explain); }

void ParallelMend::Finish(std::string& out, std::string* explain) { run_->Finish(out, explain); }

}  // namespace roz::mending
