// The comorbidity code lists and their two ways of matching the whole-code lists.

#include <gtest/gtest.h>

#include "register/comorbidity.h"

namespace vok::reg {
namespace {

TEST(ComorbidityLists, PrefixListsMatchTheCodesFirstCharactersAndWholeCodesTheirOption) {
  const ComorbidityLists whole{WholeCodeMatch::WholeCode, false};
  const ComorbidityLists with_9999{WholeCodeMatch::Prefix, true};
  const struct {
    const char* codigo;
    bool prefix, whole_code, placeholder;
  } cases[] = {
      {"J45X  ", true, true, true},     // three characters
      {"C509  ", true, true, true},     // two characters
      {"K769  ", true, true, true},     // four characters
      {"K76   ", false, false, false},  // shorter than its four-character entry
      {"D508  ", true, true, true},
      {"D5081 ", true, false, true},    // a whole-code entry followed by more
      {"E41X0 ", true, true, true},
      {"9999  ", false, false, true},
      {"99991 ", false, false, true},
      {"j45x  ", false, false, false},  // case counts
      {"Z001  ", false, false, false},
      {"      ", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_comorbidity_code(c.codigo), c.prefix) << c.codigo;
    EXPECT_EQ(is_comorbidity_code(c.codigo, whole), c.whole_code) << c.codigo;
    EXPECT_EQ(is_comorbidity_code(c.codigo, with_9999), c.placeholder) << c.codigo;
  }
}

}  // namespace
}  // namespace vok::reg
