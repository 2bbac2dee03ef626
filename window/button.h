// A push button that Enter and Return press when it has the focus, as Space
// does, the way buttons work on every desktop. It is never a dialog's default
// button, so it keeps the look and the size of an ordinary button.
#pragma once

#include <QPushButton>

namespace roz::window {

class TButton : public QPushButton {
    Q_OBJECT

public:
    TButton(const QString& caption, QWidget* parent);

protected:
    // Enter or Return (main keyboard or keypad) clicks the button once per
    // press; holding the key down does not repeat the click.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace roz::window
