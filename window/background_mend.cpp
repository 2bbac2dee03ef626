// SPDX-License-Identifier: MIT
#include "window/background_mend.h"

#include <QApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <exception>
#include <utility>

#include "lexicon/lexicon.h"
#include "window/error_box.h"

namespace roz::window {

// What the worker hands back: the dictionary mode it used (opened there on
// the first mend) and the mended text, or the error that ended it.
struct TBackgroundMend::Outcome {
    std::shared_ptr<const roz::lexicon::Fixer> fixer;
    std::string mended;
    std::exception_ptr error;
};

TBackgroundMend::Opener TBackgroundMend::SystemFixer() {
    return [] {
        return std::shared_ptr<const roz::lexicon::Fixer>(
            roz::lexicon::Fixer::Open([](const std::string& line) {
                std::fprintf(stderr, "rozedazoz: %s\n", line.c_str());
            }));
    };
}

TBackgroundMend::TBackgroundMend(Opener opener, QObject* parent)
    : QObject(parent),
      opener_(std::move(opener)),
      watcher_(new QFutureWatcher<std::shared_ptr<Outcome>>(this)) {
    connect(watcher_, &QFutureWatcherBase::finished, this, &TBackgroundMend::Finish);
}

TBackgroundMend::~TBackgroundMend() {
    // The worker holds copies of all it uses; only the cursor is ours to put back.
    if (busy_) QApplication::restoreOverrideCursor();
}

void TBackgroundMend::SetOpener(Opener opener) {
    opener_ = std::move(opener);
    fixer_.reset();
}

bool TBackgroundMend::Start(std::string text, bool rows,
                            std::function<void(const std::string&)> done) {
    if (busy_) return false;
    done_ = std::move(done);
    SetBusy(true);
    watcher_->setFuture(QtConcurrent::run(
        [fixer = fixer_, opener = opener_, text = std::move(text), rows]() mutable {
            auto outcome = std::make_shared<Outcome>();
            try {
                if (!fixer) fixer = opener();
                outcome->fixer = fixer;
                const auto stream = fixer->Start(rows);
                stream->Feed(text, outcome->mended, nullptr);
                stream->Finish(outcome->mended, nullptr);
            } catch (...) {
                outcome->error = std::current_exception();
            }
            return outcome;
        }));
    return true;
}

void TBackgroundMend::Finish() {
    const std::shared_ptr<Outcome> outcome = watcher_->result();
    auto done = std::exchange(done_, nullptr);
    if (outcome->fixer) fixer_ = outcome->fixer;
    // Not busy before the outcome is shown: an error box is modal.
    SetBusy(false);
    Guarded([&] {
        if (outcome->error) std::rethrow_exception(outcome->error);
        done(outcome->mended);
    });
}

void TBackgroundMend::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    emit BusyChanged(busy);
}

}  // namespace roz::window
