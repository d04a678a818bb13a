#include "register/marker.h"

#include <optional>
#include <utility>

#include "platform/files/byte_io.h"
#include "platform/files/file_error.h"

namespace vok::reg {
namespace {

// Replaces byte 0 by the partner of its value in one of the two pairs (from -> to).
// A table the caller can't switch is left to the caller's own opening, which then fails
// or succeeds on its own terms: so a failure here is silent.
void switch_marker(const std::filesystem::path& ldbf, uint8_t from_a, uint8_t to_a, uint8_t from_b, uint8_t to_b) {
  try {
    std::optional<uint8_t> first = files::read_byte(ldbf, 0);
    if (!first) return;
    if (*first == from_a) files::write_byte(ldbf, 0, to_a);
    if (*first == from_b) files::write_byte(ldbf, 0, to_b);
  } catch (const files::FileError&) {
    // A one-byte write that failed changed nothing.
  }
}

struct Pair {
  uint8_t open, closed;
};

// The pair a first byte belongs to, by either of its values.
std::optional<Pair> pair_of(uint8_t first) {
  if (first == kMarkerClosedDbase || first == kMarkerOpenDbase) return Pair{kMarkerOpenDbase, kMarkerClosedDbase};
  if (first == kMarkerClosedFoxPro || first == kMarkerOpenFoxPro) return Pair{kMarkerOpenFoxPro, kMarkerClosedFoxPro};
  return std::nullopt;
}

std::optional<uint8_t> readable_first_byte(const std::filesystem::path& ldbf) {
  try {
    return files::read_byte(ldbf, 0);
  } catch (const files::FileError&) {
    return std::nullopt;
  }
}

}  // namespace

void FAbrir(const std::filesystem::path& ldbf) {
  switch_marker(ldbf, kMarkerClosedDbase, kMarkerOpenDbase, kMarkerClosedFoxPro, kMarkerOpenFoxPro);
}

void FCerrar(const std::filesystem::path& ldbf) {
  switch_marker(ldbf, kMarkerOpenDbase, kMarkerClosedDbase, kMarkerOpenFoxPro, kMarkerClosedFoxPro);
}

OpenMarker::OpenMarker(std::filesystem::path ldbf, MarkerJournal& journal) : ldbf_(std::move(ldbf)), journal_(journal) {
  // FCerrar closes a table found open too, so its closed value is what goes back.
  if (const std::optional<uint8_t> first = readable_first_byte(ldbf_)) {
    if (const std::optional<Pair> pair = pair_of(*first)) {
      journal_.note(ldbf_, pair->open, pair->closed);
      noted_ = true;
    }
  }
  FAbrir(ldbf_);
}

OpenMarker::~OpenMarker() {
  FCerrar(ldbf_);
  if (noted_) journal_.forget(ldbf_);
}

OpenMarkerRestored::OpenMarkerRestored(std::filesystem::path ldbf, MarkerJournal& journal)
    : ldbf_(std::move(ldbf)), journal_(journal) {
  // Only a closed byte is switched: a table found open (or unreadable, or of neither pair)
  // is left as it is, now and at the end, whoever else closes it meanwhile.
  const std::optional<uint8_t> first = readable_first_byte(ldbf_);
  if (!first) return;
  const std::optional<Pair> pair = pair_of(*first);
  if (!pair || pair->closed != *first) return;
  journal_.note(ldbf_, pair->open, pair->closed);
  first_ = first;
  FAbrir(ldbf_);
}

OpenMarkerRestored::~OpenMarkerRestored() {
  if (!first_) return;
  try {
    if (files::read_byte(ldbf_, 0) != first_) files::write_byte(ldbf_, 0, *first_);
  } catch (const files::FileError&) {
    // A one-byte write that failed changed nothing.
  }
  journal_.forget(ldbf_);
}

}  // namespace vok::reg
