#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::dbf {
namespace {

using fixtures::TempFolder;

// A valid two-field table with one record, as bytes to damage.
std::string good_table(const TempFolder& dir) {
  {
    Table t = Table::create(dir / "good.dbf", {FieldDef::character("a", 4), FieldDef::numeric("n", 3)});
    RecordBuffer r = t.blank_record();
    r.set_text(t.field("a"), "abcd");
    t.append(r);
  }
  return file_bytes::read(dir / "good.dbf");
}

std::string with_byte(std::string b, size_t at, char c) {
  b.replace(at, 1, 1, c);
  return b;
}

void put_u16(std::string& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<char>(v & 0xFF);
  b.at(at + 1) = static_cast<char>(v >> 8);
}

TEST(BadInput, DamagedFilesGiveAClearErrorNamingTheFile) {
  TempFolder dir;
  const std::string good = good_table(dir);
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty", [](std::string) { return std::string(); }, "too short for a table header (0 bytes)"},
      {"truncated header", [](std::string b) { return b.substr(0, 20); }, "too short for a table header (20 bytes)"},
      {"header longer than file", [](std::string b) { put_u16(b, 8, 4000); return b; }, "header length 4000 runs past the end"},
      {"header too small", [](std::string b) { put_u16(b, 8, 10); return b; }, "header length 10 is too small"},
      {"zero record length", [](std::string b) { put_u16(b, 10, 0); return b; }, "record length is 0"},
      {"descriptor past header", [](std::string b) { put_u16(b, 8, 32 + 32 + 16); return b; }, "field descriptor 2 runs past the header"},
      {"unknown type", [](std::string b) { return with_byte(std::move(b), 32 + 11, 'Z'); }, "field A has the unknown type 'Z'"},
      {"unprintable type", [](std::string b) { return with_byte(std::move(b), 32 + 11, '\x01'); }, "unknown type 0x01"},
      {"zero-width field", [](std::string b) { return with_byte(std::move(b), 32 + 16, 0); }, "field A has length 0"},
      {"fields wider than record", [](std::string b) { put_u16(b, 10, 4); return b; }, "the fields need 8 bytes but a record has 4"},
      {"count beyond file", [](std::string b) { return with_byte(std::move(b), 4, 9); }, "counts 9 records, which need"},
      {"truncated records", [](std::string b) { return b.substr(0, b.size() - 5); }, "counts 1 records"},
      {"nameless field", [](std::string b) { return with_byte(std::move(b), 32, 0); }, "field descriptor 1 has no name"},
  };
  for (const Case& c : cases) {
    const auto path = dir / "bad.dbf";
    file_bytes::write(path, c.damage(good));
    try {
      Table::open(path, Access::ReadOnly);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const TableError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.dbf"), std::string::npos) << c.name;
    }
  }
}

TEST(BadInput, MissingTableAndUnknownFieldAreNamed) {
  TempFolder dir;
  try {
    Table::open(dir / "nothere.dbf");
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.reason(), "the table does not exist");
  }
  good_table(dir);
  Table t = Table::open(dir / "good.dbf");
  try {
    t.field("zz");
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.reason(), "the table has no field zz");
  }
}

TEST(BadInput, CreatingRejectsImpossibleLayouts) {
  TempFolder dir;
  EXPECT_THROW(Table::create(dir / "x.dbf", {}), TableError);
  EXPECT_THROW(Table::create(dir / "x.dbf", {FieldDef::character("waytoolongname", 2)}), TableError);
  EXPECT_THROW(Table::create(dir / "x.dbf", {FieldDef::character("a", 2), FieldDef::character("A", 2)}), TableError);
  std::vector<FieldDef> many;
  for (int i = 0; i < 256; ++i) many.push_back(FieldDef::character("f" + std::to_string(i), 1));
  EXPECT_THROW(Table::create(dir / "x.dbf", many), TableError);
  many.pop_back();
  EXPECT_EQ(Table::create(dir / "x.dbf", many).fields().size(), 255u);
}

}  // namespace
}  // namespace vok::dbf
