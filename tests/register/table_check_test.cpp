// A register table read only when it reads whole and holds its fields as the program reads
// them; otherwise refused in words that name the file and the field.

#include "register/table_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "register/month_tables.h"
#include "register/tables.h"
#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::reg {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

// The register's layout of a month table, changed by `change`.
std::vector<FieldDef> changed(std::vector<FieldDef> fields, const std::function<void(std::vector<FieldDef>&)>& change) {
  // The list was taken by value, so the edit stays in this copy and the caller's layout is
  // untouched.
  change(fields);
  return fields;
}
// The name must be in the list, since the result is dereferenced unchecked. The reference points
// into the vector and is lost when the vector grows, so a case that also adds a field has to use
// it before push_back.
FieldDef& named(std::vector<FieldDef>& fields, std::string_view name) {
  return *std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) { return f.name == name; });
}

// A layout changed from the register's, and the refusal it meets (none: read as it is).
struct Case {
  const char* what;
  std::function<void(std::vector<FieldDef>&)> change;
  std::optional<std::string> refusal;
};

// Position counts here as well as name, type and width. Swapping codigo1 and codigo2 moves each
// whole definition, so both fields still exist with the right shape and the position alone gives
// the refusal: 21 instead of 18.
TEST(TableCheck, TheRecordTableIsReadInTheRegistersOrder) {
  const std::vector<Case> cases = {
      {"as the register lays it out", [](auto&) {}, std::nullopt},
      {"codigo1 renamed", [](auto& f) { named(f, "codigo1").name = "codigo_1"; },
       "El archivo voka0919.dbf no tiene el campo codigo1"},
      {"codigo1 and codigo2 swapped", [](auto& f) { std::swap(named(f, "codigo1"), named(f, "codigo2")); },
       "El campo codigo1 del archivo voka0919.dbf está en la posición 21, no en la 18"},
      {"codigo1 wider", [](auto& f) { named(f, "codigo1").length = 7; },
       "El campo codigo1 del archivo voka0919.dbf es C(7), no C(6)"},
      {"ano as text", [](auto& f) { named(f, "ano") = FieldDef::character("ano", 4); },
       "El campo ano del archivo voka0919.dbf es C(4), no N(4)"},
      {"mes with decimals", [](auto& f) { named(f, "mes").decimals = 1; },
       "El campo mes del archivo voka0919.dbf es N(2,1), no N(2)"},
      // The register leaves the widths of esta_reg and st open; fields after the forty are free.
      {"st wider and a field added", [](auto& f) {
         named(f, "st").length = 2;
         f.push_back(FieldDef::character("extra", 5));
       }, std::nullopt},
  };
  for (const Case& c : cases) {
    fixtures::TempFolder tmp;
    // No records are passed because the builder's defaults are written by field name and would
    // throw on some changed layouts before the check ran, for example 2019 into a renamed or
    // narrowed field.
    const MonthFiles files = fixtures::write_month_laid_out(tmp.path(), 2019, 9, {}, {},
                                                            changed(voka_fields(), c.change), vok1_fields());
    EXPECT_EQ(voka_layout_refusal(dbf::Table::open(files.voka, dbf::Access::ReadOnly), "voka0919.dbf"), c.refusal)
        << c.what;
  }
}

// Unlike the record table, a changed order is accepted here, and so is another width for tot_reg.
// That is why its refusal gives the bare types, "C, no N", while cod_servsa is refused with its
// width, "C(5), no C(6)".
TEST(TableCheck, ThePageTableIsReadByName) {
  const std::vector<Case> cases = {
      {"plaza and cod_servsa swapped, tot_reg wider",
       [](auto& f) {
         std::swap(named(f, "plaza"), named(f, "cod_servsa"));
         named(f, "tot_reg").length = 3;
       },
       std::nullopt},
      {"plaza renamed", [](auto& f) { named(f, "plaza").name = "plaza_1"; },
       "El archivo vok10919.dbf no tiene el campo plaza"},
      {"cod_servsa narrower", [](auto& f) { named(f, "cod_servsa").length = 5; },
       "El campo cod_servsa del archivo vok10919.dbf es C(5), no C(6)"},
      {"tot_reg as text", [](auto& f) { named(f, "tot_reg") = FieldDef::character("tot_reg", 2); },
       "El campo tot_reg del archivo vok10919.dbf es C, no N"},
  };
  for (const Case& c : cases) {
    fixtures::TempFolder tmp;
    // Empty for the same reason: the page defaults set plaza and a six-character cod_servsa, which
    // the renamed and narrowed layouts couldn't take.
    const MonthFiles files = fixtures::write_month_laid_out(tmp.path(), 2019, 9, {}, {}, voka_fields(),
                                                            changed(vok1_fields(), c.change));
    EXPECT_EQ(vok1_layout_refusal(dbf::Table::open(files.vok1, dbf::Access::ReadOnly), "vok10919.dbf"), c.refusal)
        << c.what;
  }
}

// Every refusal comes back as text with no table, so a caller can test the table and show the
// text.
TEST(TableCheck, ATableIsOpenedOnlyWhenItReadsWholeWithItsFields) {
  fixtures::TempFolder tmp;
  const fs::path tabdiag = fixtures::write_catalog(tmp.path(), "tabdiag", {"A000  |COLERA|1|A00|A|0", "B000  |X|1|B00|A|0"});
  const std::string whole = file_bytes::read(tabdiag);
  const std::string_view fields[] = {"diag", "descrip"};
  // The name is asked for in upper case while the file was written as tabdiag.dbf, so this also
  // covers finding it whatever the case.
  EXPECT_TRUE(open_whole_table(tmp.path() / "TABDIAG.DBF", fields).table);

  const std::string_view missing_field[] = {"diag", "nada"};
  const CheckedTable lacking = open_whole_table(tabdiag, missing_field);
  EXPECT_FALSE(lacking.table);
  EXPECT_EQ(lacking.refusal, "El archivo tabdiag.dbf no tiene el campo nada");

  // Three kinds of damage: the last 20 bytes gone, nothing at all, and 40 bytes, which ends inside
  // the first field's 32-byte description after the 32-byte start of the header. Each write
  // replaces the file, so the cuts don't add up, and all three must give the same refusal.
  for (const std::string& bytes : {whole.substr(0, whole.size() - 20), std::string(), whole.substr(0, 40)}) {
    file_bytes::write(tabdiag, bytes);
    const CheckedTable cut = open_whole_table(tabdiag, fields);
    EXPECT_FALSE(cut.table) << bytes.size();
    EXPECT_EQ(cut.refusal, "No se puede leer el archivo tabdiag.dbf") << bytes.size();
  }
  // A file that isn't there gets its own wording, apart from one that can't be read.
  EXPECT_EQ(open_whole_table(tmp.path() / "otro.dbf", fields).refusal, "No existe el archivo otro.dbf");
}

}  // namespace
}  // namespace vok::reg
