#pragma once
// The dialogs of the scope and filter procedures on Qt: the catalog pickers, the period
// dialog and the age-group chooser, each opened modally over `parent`.

#include <QWidget>

#include "talvero/filters/dialogs.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class QtFilterDialogs final : public FilterDialogs {
 public:
  // `session` must outlive the object; `parent` may be null until the frame exists.
  explicit QtFilterDialogs(Session& session, QWidget* parent = nullptr) : session_(session), parent_(parent) {}

  void set_parent(QWidget* parent) { parent_ = parent; }

  std::string open_picker(Picker picker) override;
  bool open_period() override;
  void open_age_groups() override;

 private:
  Session& session_;
  QWidget* parent_;
};

}  // namespace vok::talvero
