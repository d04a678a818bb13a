#pragma once
// Where every transaction of talvero keeps its journal: one file in the program folder,
// which the import and the catalog rebuild write and the start finishes after a kill.

#include <filesystem>
#include <string>
#include <string_view>

#include "talvero/state/state.h"

namespace vok::talvero {

inline constexpr std::string_view kJournalFileName = "talvero.jrn";

// The journal of the program folder state._pathraiz.
inline std::filesystem::path journal_file(const State& state) {
  return state._pathraiz / std::string(kJournalFileName);
}

}  // namespace vok::talvero
