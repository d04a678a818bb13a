// Case of ASCII and Latin-1 letters in UTF-8 text.

#include "platform/text/latin_case.h"

#include <gtest/gtest.h>

namespace vok::text {
namespace {

TEST(LatinCase, ChangesLettersAndKeepsTheSigns) {
  EXPECT_EQ(upper_latin("año ñandú é ÿ × ÷ z9"), "AÑO ÑANDÚ É ÿ × ÷ Z9");
  EXPECT_EQ(lower_latin("AÑO ÑANDÚ É × ÷ Z9"), "año ñandú é × ÷ z9");
  EXPECT_TRUE(equal_ignoring_latin_case("Hoja Año", "HOJA AÑO"));
  EXPECT_FALSE(equal_ignoring_latin_case("Hoja Año", "HOJA ANO"));
  EXPECT_FALSE(equal_ignoring_latin_case("×", "÷"));
}

}  // namespace
}  // namespace vok::text
