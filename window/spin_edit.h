// SPDX-License-Identifier: MIT
// An integer field with up and down arrows that holds any text.
//
// The value is the text read by roz::ReadInteger: "12" -> 12, "$1F" -> 31,
// "4,5" -> 0, "abc" -> 0. There are no bounds: nothing is ever clamped, and
// leaving the field never rewrites its text. An arrow step starts from the
// value read, so "abc" shows "1" after one step up; a step past either end of
// the 32-bit range wraps to the other end.
//
// A screen reader reads the field through Qt's accessible value interface:
// its current value is Value() (the properties below), and every change of
// the text is announced as a change of the value.
#pragma once

#include <QAbstractSpinBox>
#include <cstdint>
#include <functional>

namespace roz::window {

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    // Read by the accessible value interface (currentValue, minimumValue,
    // maximumValue, minimumStepSize); a value set through it is input, which
    // a disabled field does not take.
    Q_PROPERTY(int value READ Value WRITE SetValueAsInput)
    Q_PROPERTY(int minimum READ Minimum CONSTANT)
    Q_PROPERTY(int maximum READ Maximum CONSTANT)
    Q_PROPERTY(int stepSize READ SingleStep CONSTANT)

public:
    explicit TSpinEdit(QWidget* parent);

    std::int32_t Value() const;
    void SetValue(std::int32_t value);  // shows it as decimal text
    // SetValue as a user's input: nothing when the field is disabled or read-only.
    void SetValueAsInput(std::int32_t value);

    // The range of values and the step of one arrow press.
    static constexpr std::int32_t Minimum() { return INT32_MIN; }
    static constexpr std::int32_t Maximum() { return INT32_MAX; }
    static constexpr std::int32_t SingleStep() { return 1; }

    QString Text() const { return text(); }
    void SetText(const QString& text);

    // value + steps, wrapped into the signed 32-bit range.
    static std::int32_t Stepped(std::int32_t value, int steps);

    // Runs instead of the system's beep for a refused key (tests).
    using Beeper = std::function<void()>;
    static Beeper SetBeeper(Beeper beeper);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    // Typing takes the digits, + and -, the locale's decimal separator and
    // control keys (editing, Ctrl shortcuts, paste) except Enter; every other
    // key, Enter included, is refused with a beep.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace roz::window
