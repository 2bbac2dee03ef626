#include "window/check_box.h"

#include "window/error_box.h"

namespace roz::window {

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

void TCheckBox::SetAllowGrayed(bool allow) {
    allowGrayed_ = allow;
    UpdateTristate();
}

void TCheckBox::UpdateTristate() {
    // Qt draws (and reports) the grayed state only for a tri-state box, so the
    // box stays tri-state while grayed even when a click may no longer lead
    // there; which state a click leads to is decided by NextState alone.
    if (checkState() != Qt::PartiallyChecked) setTristate(allowGrayed_);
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
    UpdateTristate();
    if (onClick_) onClick_();
}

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

bool TCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace roz::window
