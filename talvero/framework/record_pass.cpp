/*
 * Turns per-block visit counts and notes into one sequence of status texts, numbered across the
 * whole pass.
 */
#include "talvero/framework/record_pass.h"

#include <fmt/format.h>

namespace vok::talvero {

std::string progress_text(uint32_t visited, std::string_view of, uint32_t total) {
  return fmt::format("- Contabilizando registros: {:>8}{}{:>8} registros.", visited, of, total);
}

void PassProgress::progress_to(uint64_t visited) {
  // Catches up on every step passed: from 2000, a count of 4100 shows 2000 and 4000 and leaves
  // 6000 next.
  for (; next_text_ <= visited; next_text_ += kProgressEvery)
    ui_.status(progress_text(static_cast<uint32_t>(next_text_), of_, total_));
}

void PassProgress::show(const VisitNotes& block) {
  for (const auto& [visit, text] : block.texts_) {
    // visit counts within the block, so the earlier blocks' total is added.
    progress_to(visited_ + visit);
    ui_.status(text);
  }
  visited_ += block.visited_;
  progress_to(visited_);
}

void PassProgress::show_visits(uint64_t visits) {
  visited_ += visits;
  progress_to(visited_);
}

}  // namespace vok::talvero
