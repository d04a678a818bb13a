/*
 * Maps each match mode to its dbf comparison; the argument order matters for RightLength, where
 * wanted alone sets how far the texts are compared.
 */
#include "platform/xbase/text_match.h"

#include "platform/dbf/compare.h"

namespace vok::xbase {

bool text_matches(std::string_view value, std::string_view wanted, TextMatch match) {
  switch (match) {
    case TextMatch::Exact:
      return dbf::equal_exact(value, wanted);
    case TextMatch::RightLength:
      return dbf::equal_to_right_length(value, wanted);
    case TextMatch::Shorter:
      return dbf::equal_to_shorter(value, wanted);
  }
  return false;
}

}  // namespace vok::xbase
