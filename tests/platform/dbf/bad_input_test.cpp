/*
 * Checks that a table which cannot be opened or created is refused with a TableError that says
 * why. One good table is built and read as bytes; a list of small functions then damages a fresh
 * copy at a time, and opening the result must fail with the expected text and the file name.
 * Further tests cover a missing table, an unknown field and layouts that the format cannot hold.
 */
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
    // A record takes 1 + 4 + 3 = 8 bytes, the first being the deletion mark; the expected messages
    // count on that. The block closes the table before its bytes are read.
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

// Low byte first, as the header stores its numbers: 4000 is 0x0FA0 and goes in as A0 0F. at()
// throws if the position is past the end.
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
  // The record count starts at byte 4, the header length at 8 and the record length at 10; 32-byte
  // field descriptors follow from byte 32, with the type at +11 and the width at +16. A header of
  // 32 + 32 + 16 bytes thus ends halfway through the second descriptor, and cutting 5 bytes off
  // the file takes the end mark and half of the 8-byte record.
  const std::vector<Case> cases = {
      {"empty", [](std::string) { return std::string(); }, "demasiado corto para la cabecera de una tabla (0 bytes)"},
      {"truncated header", [](std::string b) { return b.substr(0, 20); }, "demasiado corto para la cabecera de una tabla (20 bytes)"},
      {"header longer than file", [](std::string b) { put_u16(b, 8, 4000); return b; }, "la cabecera mide 4000 bytes y pasa del final"},
      {"header too small", [](std::string b) { put_u16(b, 8, 10); return b; }, "la cabecera mide 10 bytes, menos de lo necesario"},
      {"zero record length", [](std::string b) { put_u16(b, 10, 0); return b; }, "la longitud de registro es 0"},
      {"descriptor past header", [](std::string b) { put_u16(b, 8, 32 + 32 + 16); return b; }, "la descripción del campo 2 pasa del final de la cabecera"},
      {"unknown type", [](std::string b) { return with_byte(std::move(b), 32 + 11, 'Z'); }, "el campo A tiene el tipo desconocido 'Z'"},
      {"unprintable type", [](std::string b) { return with_byte(std::move(b), 32 + 11, '\x01'); }, "tipo desconocido 0x01"},
      {"zero-width field", [](std::string b) { return with_byte(std::move(b), 32 + 16, 0); }, "el campo A tiene longitud 0"},
      {"fields wider than record", [](std::string b) { put_u16(b, 10, 4); return b; }, "los campos ocupan 8 bytes pero un registro tiene 4"},
      {"count beyond file", [](std::string b) { return with_byte(std::move(b), 4, 9); }, "cuenta 9 registros, que ocupan"},
      {"truncated records", [](std::string b) { return b.substr(0, b.size() - 5); }, "cuenta 1 registros"},
      {"nameless field", [](std::string b) { return with_byte(std::move(b), 32, 0); }, "el campo 1 no tiene nombre"},
  };
  for (const Case& c : cases) {
    const auto path = dir / "bad.dbf";
    file_bytes::write(path, c.damage(good));
    try {
      Table::open(path, Access::ReadOnly);
      // Not fatal, so the remaining cases still run.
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
    EXPECT_EQ(e.reason(), "la tabla no existe");
  }
  good_table(dir);
  Table t = Table::open(dir / "good.dbf");
  try {
    t.field("zz");
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.reason(), "la tabla no tiene el campo zz");
  }
}

TEST(BadInput, CreatingRejectsImpossibleLayouts) {
  TempFolder dir;
  EXPECT_THROW(Table::create(dir / "x.dbf", {}), TableError);
  EXPECT_THROW(Table::create(dir / "x.dbf", {FieldDef::character("waytoolongname", 2)}), TableError);
  // Names that differ just in case count as the same field.
  EXPECT_THROW(Table::create(dir / "x.dbf", {FieldDef::character("a", 2), FieldDef::character("A", 2)}), TableError);
  std::vector<FieldDef> many;
  // The limit is tried from both sides: 256 fields are refused, and with one taken off 255 are
  // accepted.
  for (int i = 0; i < 256; ++i) many.push_back(FieldDef::character("f" + std::to_string(i), 1));
  EXPECT_THROW(Table::create(dir / "x.dbf", many), TableError);
  many.pop_back();
  EXPECT_EQ(Table::create(dir / "x.dbf", many).fields().size(), 255u);
}

}  // namespace
}  // namespace vok::dbf
