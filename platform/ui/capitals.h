#pragma once
// Text boxes whose letters become capitals as they are typed.

class QLineEdit;

namespace vok::ui {

// Makes `box` turn what is typed or pasted into capitals and hold at most `max_length`
// characters (no limit when 0).
void type_in_capitals(QLineEdit* box, int max_length = 0);

}  // namespace vok::ui
