/*
 * Checks that NumberBytes leaves the same bytes in a record as set_number does, both for whole
 * values between the 0 and 999 it is built with and for others such as -5, 2.5 and 1000.
 */
#include "talvero/import/rules/number_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

TEST(NumberBytes, WritesWhatSetNumberWrites) {
  fixtures::TempFolder dir;
  const dbf::Table t = dbf::Table::create(
      dir.path() / "t.dbf", {dbf::FieldDef::numeric("n", 3), dbf::FieldDef::numeric("v", 6, 2), dbf::FieldDef::numeric("w", 1)});
  // The edges are values too wide for their field, 1000 in three places and 10 in one, and -0.0,
  // which compares equal to 0.
  const struct {
    const char* field;
    double value;
  } cases[] = {{"n", 0},   {"n", 7},    {"n", 199},  {"n", 999},  {"n", -5},   {"n", 1000}, {"n", 2.5},
               {"n", -0.0}, {"v", 1},   {"v", 12},   {"v", 0.25}, {"v", -0.0}, {"w", 9},    {"w", 10}};
  for (const auto& c : cases) {
    const dbf::Field f = t.field(c.field);
    const NumberBytes numbers(t, f, 0, 999);
    // Both sides start from a blank record and are compared whole, so a byte written outside the
    // field would show too.
    dbf::RecordBuffer expected = t.blank_record();
    expected.set_number(f, c.value);
    dbf::RecordBuffer written = t.blank_record();
    numbers.set(written, c.value);
    EXPECT_EQ(written.bytes(), expected.bytes()) << c.field << " " << c.value;
  }
}

}  // namespace
}  // namespace vok::talvero
