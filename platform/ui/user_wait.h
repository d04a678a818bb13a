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

// Runs a local event loop for `time`: windows keep drawing and timers run, while keys and
// clicks stay queued for the caller's own loop, so no second command starts meanwhile.
// REQUIRES: a QApplication exists.
void wait_without_input(std::chrono::milliseconds time);

}  // namespace vok::ui
