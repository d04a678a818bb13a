#pragma once
// A cell's background colour, as logic hands it to a grid. No Qt needed.

#include <cstdint>

namespace vok::ui {

struct Rgb {
  uint8_t red = 255, green = 255, blue = 255;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace vok::ui
