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

}  // namespace

void FAbrir(const std::filesystem::path& ldbf) {
  switch_marker(ldbf, kMarkerClosedDbase, kMarkerOpenDbase, kMarkerClosedFoxPro, kMarkerOpenFoxPro);
}

void FCerrar(const std::filesystem::path& ldbf) {
  switch_marker(ldbf, kMarkerOpenDbase, kMarkerClosedDbase, kMarkerOpenFoxPro, kMarkerClosedFoxPro);
}

OpenMarkerRestored::OpenMarkerRestored(std::filesystem::path ldbf) : ldbf_(std::move(ldbf)) {
  try {
    first_ = files::read_byte(ldbf_, 0);
  } catch (const files::FileError&) {
    // Unreadable: FAbrir then changes nothing either.
  }
  FAbrir(ldbf_);
}

OpenMarkerRestored::~OpenMarkerRestored() {
  if (!first_) return;
  try {
    if (files::read_byte(ldbf_, 0) != first_) files::write_byte(ldbf_, 0, *first_);
  } catch (const files::FileError&) {
    // A one-byte write that failed changed nothing.
  }
}

}  // namespace vok::reg
