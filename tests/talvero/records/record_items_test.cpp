// The per-record values of the template reports' counting rules.

#include "talvero/records/record_items.h"

#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

// Puts one record through a real year table on disk and checks the strings and lookups that
// RecordItems derives from its slots. Loaded writes the table, opens it and loads row 0, so a test
// only states the slots and reads the results. A slot is ten characters: a type letter, a code
// padded to six and a lab value padded to three.
struct Loaded {
  explicit Loaded(std::vector<std::string> slots, std::string_view fields = "edad=105 sexo=M") {
    path = fixtures::write_year_table(dir.path(), "vok", 2019, {rec(fields, std::move(slots))});
    table.emplace(dbf::Table::open(path, dbf::Access::ReadOnly));
    items.emplace(*table);
    items->load(table->row(0));
  }
  // Declared first so that it is destroyed last: the items and the open table go before the folder
  // that holds the file.
  fixtures::TempFolder dir;
  std::filesystem::path path;
  std::optional<dbf::Table> table;
  std::optional<RecordItems> items;
};

TEST(RecordItems, TheFormsOfTheCodedItemString) {
  Loaded r({"DA970     "});
  const RecordItems& i = *r.items;
  // Six slots of 10 characters and five separators make 65. The comma form also ends in a
  // separator, giving 66, and dropping each type letter leaves 6 * 9 + 5 = 59. Slots not given
  // count as blanks.
  EXPECT_EQ(i.coded().size(), 65u);
  EXPECT_EQ(i.coded().substr(0, 11), "DA970     ;");
  EXPECT_EQ(i.coded().substr(11), std::string(10, ' ') + ";" + std::string(10, ' ') + ";" + std::string(10, ' ') +
                                      ";" + std::string(10, ' ') + ";" + std::string(10, ' '));
  EXPECT_EQ(i.coded_comma().size(), 66u);
  EXPECT_EQ(i.coded_comma().substr(0, 11), "DA970     ,");
  EXPECT_EQ(i.coded_comma().back(), ',');
  EXPECT_EQ(i.coded_untyped().size(), 59u);
  EXPECT_EQ(i.coded_untyped().substr(0, 10), "A970     ;");
  EXPECT_EQ(i.labs(), "   ;   ;   ;   ;   ;   ");
  EXPECT_EQ(i.edad(), 105);
  EXPECT_TRUE(i.male());
}

TEST(RecordItems, RulesFindCodesItemsAndLabValuesWithinOneSlot) {
  Loaded r({"DU753  5  ", "RZ2061    ", "DA970  12A", "", "", "PC0001 2  "});
  const RecordItems& i = *r.items;
  EXPECT_EQ(i.item(3), "DA970  12A");
  // Slot 3 begins at offset 2 * 11 = 22, and its lab value follows one type letter and six code
  // characters, at 29.
  EXPECT_EQ(i.coded().substr(29, 3), "12A");  // positions 30 to 32: slot 3's lab value
  // The number is read from the leading digits, so "12A" gives 12; a code in no slot gives 0.
  EXPECT_EQ(i.lab_after("A970"), 12);
  EXPECT_EQ(i.lab_after("U753"), 5);
  EXPECT_EQ(i.lab_after("C0001"), 2);
  EXPECT_EQ(i.lab_after("X999"), 0);
  // contains seeks a piece of the string, while has_code, has_item and has_lab compare whole
  // padded values: "U75" does not match "U753", nor "12" the lab value "12A".
  const struct {
    bool expected;
    bool got;
    const char* what;
  } cases[] = {
      {true, i.contains("DA970  "), "type and code"},
      {true, i.contains("RZ2061    "), "whole item"},
      {false, i.contains("DZ2061 "), "another type"},
      {true, i.has_code('D', "U753"), "typed code"},
      {false, i.has_code('D', "U75"), "a shorter code is another code"},
      {false, i.has_code('R', "U753"), "typed code of another type"},
      {true, i.has_code("C0001"), "code of any type"},
      {true, i.has_item('D', "A970", "12A"), "item"},
      {false, i.has_item('D', "A970", "12"), "item with another lab value"},
      {true, i.has_lab("5"), "lab value padded"},
      {false, i.has_lab("2A"), "lab values do not run across slots"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

}  // namespace
}  // namespace vok::talvero
