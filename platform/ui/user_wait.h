#pragma once
// A wait that the user can cut short: the event loop keeps running, nothing sleeps.

#include <chrono>

namespace vok::ui {

enum class WaitEnd { Timeout, User };

// Runs a local event loop until `limit` has passed or the user presses a key or a mouse
// button in any window of the application. The key or click that ends the wait is consumed,
// so it does not also act on the window it was meant for.
// REQUIRES: a QApplication exists.
WaitEnd wait_for_user(std::chrono::milliseconds limit);

}  // namespace vok::ui
