// SPDX-License-Identifier: MIT
// The dictionary mode (roz::lexicon::Fixer) run off the GUI thread, so that a
// long mend, or the first one that builds the dictionary's cache, never
// freezes the window.
//
// One mend at a time. While it runs the application shows the busy cursor
// (an arrow with an hourglass: the window still takes input) and Busy() is
// true; its outcome comes back on the GUI thread through the event loop:
//
//   TBackgroundMend mend(TBackgroundMend::SystemFixer(), this);
//   mend.Start("nerzeshil yohna", true, [](const std::string& mended) { show(mended); });
//   // later, on the GUI thread: show("Neřešil Johna")
//
// An error (no dictionary, a failing mend) is shown in the error box instead,
// as an error leaving a handler is.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace roz::lexicon {
class Fixer;
}

namespace roz::window {

class TBackgroundMend : public QObject {
    Q_OBJECT

public:
    // Opens the dictionary mode; called on a worker thread, once, before the
    // first mend (again after it has failed).
    using Opener = std::function<std::shared_ptr<const roz::lexicon::Fixer>()>;

    // Fixer::Open on the system's dictionary, its notes on standard error.
    static Opener SystemFixer();

    TBackgroundMend(Opener opener, QObject* parent);
    // Leaves a running mend to end on its own; its outcome goes nowhere.
    ~TBackgroundMend() override;

    // Replaces the opener; the dictionary mode already opened is dropped.
    void SetOpener(Opener opener);

    bool Busy() const { return busy_; }

    // Starts mending `text`, the text as typed, unless a mend is running
    // (then returns false and does nothing): what `kudrnej -r --fix` gives
    // for it, and with `rows` false what `kudrnej -r --no-replace --fix`
    // gives. `done` receives the mended text on the GUI thread, inside the
    // error box's guard.
    bool Start(std::string text, bool rows, std::function<void(const std::string& mended)> done);

signals:
    // Busy() has changed: a mend has started or its outcome has been handled.
    void BusyChanged(bool busy);

private:
    struct Outcome;
    void Finish();
    void SetBusy(bool busy);

    Opener opener_;
    std::shared_ptr<const roz::lexicon::Fixer> fixer_;
    std::function<void(const std::string&)> done_;
    QFutureWatcher<std::shared_ptr<Outcome>>* watcher_;
    bool busy_ = false;
};

}  // namespace roz::window
