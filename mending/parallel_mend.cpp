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
    Mender::Stream::Counts before;  // of all text before it
    bool last = false;              // the end of the text: Finish after it
    bool explain = false;
    // Written by the thread that mends it, read once `done`.
    bool done = false;
    std::string out, explained;
    std::exception_ptr failed;
};

// Replays the piece's chunks into `stream`, restarted after the text before.
void MendPiece(Mender::Stream& stream, Piece& piece, std::string& out, std::string* explain) {
    stream.Restart(piece.before);
    std::size_t begin = 0;
    for (const std::size_t end : piece.ends) {
        stream.Feed(std::string_view(piece.text).substr(begin, end - begin), out, explain);
        begin = end;
    }
    if (piece.last) stream.Finish(out, explain);
    piece.text = std::string();
    piece.ends = {};
}

// Where a line stands in telling a blank one (of spaces and tabs only, the
// break perhaps "\r\n").
enum class LineSoFar { kBlank, kBlankCr, kOther };

}  // namespace

class ParallelMend::Run {
public:
    Run(const Mender& mender, bool rows, unsigned threads, std::size_t piece_size)
        : mender_(mender),
          rows_(rows),
          threads_(std::max(1u, threads)),
          piece_size_(std::max<std::size_t>(1, piece_size)),
          max_in_flight_(2 * static_cast<std::size_t>(threads_) + 2),
          counter_(mender.Counter()),
          own_(mender.Start(rows)),
          open_(std::make_unique<Piece>()) {}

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
            const std::size_t take = CutAfter(text);
            Append(text.substr(0, take), out, explain);
            text.remove_prefix(take);
            if (cut_here_) Cut(explain);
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
    // The length of `text`'s head that belongs to the open piece: all of it,
    // or up to the break of the first blank line once the piece holds
    // piece_size_ bytes. Sets cut_here_ when that break ends the head.
    std::size_t CutAfter(std::string_view text) {
        cut_here_ = false;
        if (size_ + text.size() < piece_size_) return text.size();
        std::size_t from = 0;
        if (size_ < piece_size_) {
            from = piece_size_ - size_;
            line_ = text[from - 1] == '\n' ? LineSoFar::kBlank : LineSoFar::kOther;
        }
        for (std::size_t i = from; i < text.size(); ++i) {
            switch (text[i]) {
                case '\n':
                    if (line_ != LineSoFar::kOther) {
                        cut_here_ = true;
                        line_ = LineSoFar::kBlank;
                        return i + 1;
                    }
                    line_ = LineSoFar::kBlank;
                    break;
                case ' ':
                case '\t':
                    if (line_ != LineSoFar::kBlank) line_ = LineSoFar::kOther;
                    break;
                case '\r':
                    line_ = line_ == LineSoFar::kBlank ? LineSoFar::kBlankCr : LineSoFar::kOther;
                    break;
                default:
                    line_ = LineSoFar::kOther;
            }
        }
        return text.size();
    }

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

    // The open piece ends here, right after a blank line.
    void Cut(std::string* explain) {
        if (direct_) {
            direct_ = false;
            open_ = std::make_unique<Piece>();
        } else {
            Dispatch(explain);
        }
        open_->before = counter_.Counted();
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

    // Hands on the pieces in flight, once all before them are: every one
    // done, and waits (mending queued pieces itself) while more than `keep`
    // are left.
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
            out += front.out;
            if (explain) *explain += front.explained;
            flight_.pop_front();
        }
    }

    // Writes every piece in flight, then mends the open piece's text on the
    // calling thread, and what comes to it until the next cut.
    void GoDirect(std::string& out, std::string* explain) {
        Collect(out, explain, 0);
        MendPiece(own_, *open_, out, explain);
        direct_ = true;
    }

    void Mend(Mender::Stream& stream, Piece& piece) {
        try {
            MendPiece(stream, piece, piece.out, piece.explain ? &piece.explained : nullptr);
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
    Mender::Stream counter_;  // fed all text, so its counts start each piece
    Mender::Stream own_;      // the direct text, and pieces mended while waiting
    std::unique_ptr<Piece> open_;
    std::size_t size_ = 0;  // bytes in the open piece
    bool direct_ = false;   // the open piece is fed to own_ as it comes
    LineSoFar line_ = LineSoFar::kOther;
    bool cut_here_ = false;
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
