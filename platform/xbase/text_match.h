#pragma once
// How two stored texts are compared: exactly, as far as the right-hand text reaches
// (conditions with exact comparison off), or as far as the shorter text reaches (queries
// with exact comparison off). The comparisons themselves are dbf/compare.h's.

#include <string_view>

namespace vok::xbase {

enum class TextMatch {
  Exact,        // equal apart from trailing blanks
  RightLength,  // the left text begins with the right one
  Shorter,      // equal as far as the shorter of the two reaches
};

// True when `value` matches `wanted` under `match`.
bool text_matches(std::string_view value, std::string_view wanted, TextMatch match);

}  // namespace vok::xbase
