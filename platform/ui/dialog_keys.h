#pragma once
// Enter and the focus in the programs' dialogs. Enter presses the button that has the focus
// and no other: a default button that Enter in a text box presses would open the folder
// dialog or take a half-typed entry.

class QWidget;

namespace vok::ui {

// From now on, in `dialog`: Enter and keypad Enter on a push button it holds now press that
// button while it has the focus, and no button is a default one; the button, text box or
// list with the focus is ringed by a plain frame in the text colour.
void use_dialog_keys(QWidget& dialog);

// Enter and keypad Enter in `field` move the focus to the next control, as Tab does.
void enter_moves_on(QWidget& field);

}  // namespace vok::ui
