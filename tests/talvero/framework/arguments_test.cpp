/*
 * Checks that CArgumento counts the items of a semicolon-separated text from 1, keeps their
 * blanks, and gives an empty text for an empty item or a position outside the list.
 */
#include "talvero/framework/arguments.h"

#include <gtest/gtest.h>

namespace vok::talvero {
namespace {

TEST(CArgumento, TakesTheItemAtItsPositionUnchanged) {
  struct Case {
    const char* lcad;
    int lposicion;
    const char* item;
  };
  const char* const kPicked = "01;LIMA NORTE                              ;0101;RED TUPAC  ";
  const Case cases[] = {
      {kPicked, 1, "01"},
      {kPicked, 2, "LIMA NORTE                              "},
      {kPicked, 4, "RED TUPAC  "},
      {kPicked, 5, ""},
      {"01;;03", 2, ""},
      {"01;;03", 3, "03"},
      {"01;02;", 3, ""},
      {"", 1, ""},
      {" solo ", 1, " solo "},
      {"a;b", 0, ""},
  };
  for (const Case& c : cases) {
    // The quotes make leading and trailing blanks visible when a case fails.
    SCOPED_TRACE(::testing::Message() << '"' << c.lcad << "\" " << c.lposicion);
    EXPECT_EQ(CArgumento(c.lcad, c.lposicion), c.item);
  }
}

}  // namespace
}  // namespace vok::talvero
