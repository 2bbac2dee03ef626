// A check box with a third, grayed state and a click handler that runs after
// every change of state, whether a user clicked or code called SetState.
#pragma once

#include <QCheckBox>
#include <functional>

namespace roz::window {

enum class TCheckBoxState { Unchecked, Checked, Grayed };

class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    TCheckBox(const QString& caption, QWidget* parent);

    TCheckBoxState State() const;

    // Setting the state the box already has does nothing at all. Setting another
    // one shows it and then runs the click handler before returning; an error
    // the handler raises reaches the caller. Grayed can be set whether or not
    // AllowGrayed is on.
    void SetState(TCheckBoxState state);

    // Only the checked state counts as checked; grayed does not.
    bool Checked() const { return State() == TCheckBoxState::Checked; }

    // Whether a click may lead to the grayed state:
    //   with it:    unchecked -> grayed -> checked -> unchecked
    //   without it: unchecked -> checked -> unchecked (grayed -> checked)
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool allow);

    // The click handler (none by default).
    void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

    // The state a user's click moves to from `state`.
    static TCheckBoxState NextState(TCheckBoxState state, bool allowGrayed);

protected:
    // A user's click (mouse or space key): the next state by SetState, so the
    // click handler runs; its error is shown in the error box.
    void nextCheckState() override;
    // The whole rectangle of the box takes clicks, not only its mark and text.
    bool hitButton(const QPoint& pos) const override;

private:
    void UpdateTristate();

    bool allowGrayed_ = false;
    std::function<void()> onClick_;
};

}  // namespace roz::window
