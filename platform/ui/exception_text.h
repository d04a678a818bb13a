#pragma once
// What the user is told of an exception that ends a command: the program's own errors say
// what went wrong in the user's words; the standard library's and other libraries' texts
// are English and meant for developers, so they are said anew or not at all.

#include <exception>
#include <string>
#include <string_view>

namespace vok::ui {

// The text for an error that is neither a file's nor the program's own, of no use to the user.
inline constexpr std::string_view kInternalErrorText =
    "se produjo un error interno del programa; la operación no se completó";
inline constexpr std::string_view kNoMemoryText = "no hay memoria suficiente para completar la operación";

// The text to show for `e`:
//   std::bad_alloc                  kNoMemoryText;
//   std::filesystem::filesystem_error  "<path1>[, <path2>]: <the errno's text>";
//   std::system_error of the system's categories  the errno's text;
//   the program's own errors (any other std::runtime_error)  what();
//   anything else (logic errors, fmt's format errors, range errors, other categories)
//                                   kInternalErrorText.
std::string shown_text(const std::exception& e);

}  // namespace vok::ui
