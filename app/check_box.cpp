/*
 * A check box with three states whose clicks and programmatic changes share one path:
 * nextCheckState, which Qt calls on a click, picks the successor with NextState and hands it to
 * SetState, which updates Qt's state and then runs onClick_.
 */
#include "app/check_box.h"

#include "app/error_box.h"

namespace roz::app {

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    // Qt draws the grayed mark only for a tri-state box; which state a click
    // leads to is decided by NextState alone.
    setTristate(true);
}

TCheckBoxState TCheckBox::State() const {
    switch (checkState()) {
        case Qt::Checked:
            return TCheckBoxState::Checked;
        case Qt::PartiallyChecked:
            return TCheckBoxState::Grayed;
        case Qt::Unchecked:
            break;
    }
    return TCheckBoxState::Unchecked;
}

void TCheckBox::SetState(TCheckBoxState state) {
    // Setting the current state again does not run onClick_.
    if (state == State()) return;
    switch (state) {
        case TCheckBoxState::Unchecked:
            setCheckState(Qt::Unchecked);
            break;
        case TCheckBoxState::Checked:
            setCheckState(Qt::Checked);
            break;
        case TCheckBoxState::Grayed:
            setCheckState(Qt::PartiallyChecked);
            break;
    }
    // Runs last, so a callback that reads State() sees the new value.
    if (onClick_) onClick_();
}

// With allowGrayed the cycle is Unchecked, Grayed, Checked, Unchecked; without it, a Grayed box
// still moves to Checked.
TCheckBoxState TCheckBox::NextState(TCheckBoxState state, bool allowGrayed) {
    switch (state) {
        case TCheckBoxState::Unchecked:
            return allowGrayed ? TCheckBoxState::Grayed : TCheckBoxState::Checked;
        case TCheckBoxState::Checked:
            return TCheckBoxState::Unchecked;
        case TCheckBoxState::Grayed:
            break;
    }
    return TCheckBoxState::Checked;
}

void TCheckBox::nextCheckState() {
    Guarded([this] { SetState(NextState(State(), allowGrayed_)); });
}

// Makes the whole widget clickable, including blank space beyond the caption.
bool TCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace roz::app
