/*
 * Capitals are made by a validator that rewrites the box's text instead of refusing it.
 */
#include "platform/ui/capitals.h"

#include <QLineEdit>
#include <QValidator>

namespace vok::ui {
namespace {

class CapitalsValidator final : public QValidator {
 public:
  CapitalsValidator(int max_length, QObject* parent) : QValidator(parent), max_length_(max_length) {}
  State validate(QString& input, int& /*pos*/) const override {
    input = input.toUpper();
    // Cut after raising, because toUpper can lengthen text: "ß" becomes "SS", so a full box could
    // outgrow its limit.
    if (max_length_ > 0 && input.size() > max_length_) input.truncate(max_length_);
    return Acceptable;
  }

 private:
  int max_length_;
};

}  // namespace

void type_in_capitals(QLineEdit* box, int max_length) {
  if (max_length > 0) box->setMaxLength(max_length);
  box->setValidator(new CapitalsValidator(max_length, box));
}

}  // namespace vok::ui
