// SPDX-License-Identifier: MIT
#include "window/spin_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>

#include "engine/integer.h"

namespace roz::window {

namespace {

// An arrow held down repeats first after 400 ms, then every 100 ms.
class TSpinEditStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
            case SH_SpinBox_ClickAutoRepeatThreshold:
                return 400;
            case SH_SpinBox_ClickAutoRepeatRate:
            case SH_SpinBox_KeyPressAutoRepeatRate:
                return 100;
            // Every other hint comes from the proxied base style, so only the repeat timing
            // differs.
            default:
                return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

// One slot shared by all fields, empty until SetBeeper fills it; while it is empty, Beep uses the
// system's sound.
TSpinEdit::Beeper& InstalledBeeper() {
    static TSpinEdit::Beeper beeper;
    return beeper;
}

void Beep() {
    if (const auto& beeper = InstalledBeeper()) {
        beeper();
    } else {
        QApplication::beep();
    }
}

bool IsTypedCharacterAccepted(const QString& typed) {
    // Text of several code units, such as a surrogate pair, is refused here; this also makes
    // front() valid below.
    if (typed.size() != 1) return false;
    const QChar c = typed.front();
    if (c >= u'0' && c <= u'9') return true;
    if (c == u'+' || c == u'-') return true;
    return typed == QLocale().decimalPoint();
}

bool IsControlCharacter(QChar c) {
    return (c.unicode() < 0x20 || c.unicode() == 0x7F) && c != u'\r' && c != u'\n';
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    // One style for every field, owned by the application object.
    static TSpinEditStyle* const style = [] {
        // Created once, with the first field. setStyle does not take ownership, so the application
        // object is made the parent that deletes it.
        auto* created = new TSpinEditStyle;
        created->setParent(qApp);
        return created;
    }();
    setStyle(style);
    // textChanged fires for typing and for SetText alike, so steps and values set by code are
    // announced too.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        QAccessibleValueChangeEvent event(this, Value());
        QAccessible::updateAccessibility(&event);
    });
}

std::int32_t TSpinEdit::Value() const { return roz::ReadInteger(text().toStdString()); }

void TSpinEdit::SetValue(std::int32_t value) { SetText(QString::number(value)); }

void TSpinEdit::SetValueAsInput(std::int32_t value) {
    if (isEnabled() && !isReadOnly()) SetValue(value);
}

void TSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

std::int32_t TSpinEdit::Stepped(std::int32_t value, int steps) {
    // Unsigned addition wraps where signed overflow would be undefined: 2147483647 + 1 gives
    // 0x80000000, which converts back to -2147483648.
    const auto sum = static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(steps);
    return static_cast<std::int32_t>(sum);
}

TSpinEdit::Beeper TSpinEdit::SetBeeper(Beeper beeper) {
    // Hands back the previous beeper so that a caller can reinstall it afterwards.
    return std::exchange(InstalledBeeper(), std::move(beeper));
}

void TSpinEdit::stepBy(int steps) { SetValue(Stepped(Value(), steps)); }

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    // Both directions stay enabled even at the ends of the range, because Stepped wraps there.
    return StepUpEnabled | StepDownEnabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Beep();
        event->accept();
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // Ignoring the event passes it on to the parent widget; the base class would step by ten
        // instead.
        event->ignore();
        return;
    }
    const QString typed = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl with Alt is how AltGr can arrive, and AltGr types characters, so that combination still
    // goes through the character filter.
    const bool shortcut =
        modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
    // The isEmpty test must come first, since front() needs a character. Arrow and other keys
    // without text pass here to the base class.
    if (typed.isEmpty() || shortcut || IsControlCharacter(typed.front()) ||
        IsTypedCharacterAccepted(typed)) {
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    Beep();
    event->accept();
}

}  // namespace roz::window
