#pragma once
// The scope and filter dialogs of the headless driver: a picker chooses the row whose code
// (the picker's first column: "34" for a DISA, "3402" for a Red of it, "000006208" for an
// establishment) was asked for, within the picker's own restriction; the period and
// age-group dialogs are never opened from here.

#include <string>

#include "talvero/filters/dialogs.h"
#include "talvero/state/session.h"

namespace vok::batch {

class BatchDialogs final : public talvero::FilterDialogs {
 public:
  explicit BatchDialogs(const talvero::Session& session) : session_(session) {}

  // The code the next picker chooses; found() tells whether it had such a row.
  void choose(std::string code) {
    code_ = std::move(code);
    found_ = false;
  }
  bool found() const { return found_; }

  std::string open_picker(talvero::Picker picker) override;
  bool open_period() override { return false; }
  void open_age_groups() override {}

 private:
  const talvero::Session& session_;
  std::string code_;
  bool found_ = false;
};

}  // namespace vok::batch
