// SPDX-License-Identifier: MIT
// What a screen reader says of each control of the main window, in Czech like
// the captions.
//
// Controls whose caption says what they are (the tabs, the buttons, most check
// boxes) keep it as their name; the text boxes and the number fields, which
// have no caption of their own, get a name and are tied to their labels
// ("Zdrojový text:" is the source box's buddy, "If random(" the field N's);
// descriptions say what a control does where its name alone does not:
//
//   NameControls(window);
//   QAccessible::queryAccessibleInterface(window.Memo1)->text(QAccessible::Name)
//       == "Zdrojový text"
#pragma once

namespace roz::window {

class TFrmHlavni;

// Sets the accessible names, descriptions and label buddies of `window`'s
// controls, and names the tab strip's scroll buttons. Changes nothing that is
// drawn or done.
void NameControls(TFrmHlavni& window);

}  // namespace roz::window
