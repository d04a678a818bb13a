// Tables written by the engine, read back by an independent reader (Debian's python3-dbfread).

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/table.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace vok::dbf {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

using fixtures::run_program;

// The tests are skipped, not failed, where the interpreter or the module is missing: GTEST_SKIP in
// SetUp keeps the test body from running. Each test writes a table in its own folder, closes it,
// and compares the script's whole output with an expected text.
class DbfreadInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
    // This starts the interpreter, so it has to come after the check that the program exists.
    if (run_program({kPython, "-c", "import dbfread"}).status != 0) GTEST_SKIP() << "python3-dbfread is not installed";
  }

  // The table as dbfread reads it, in the form of read_dbf.py.
  std::string read_with_dbfread(const std::filesystem::path& table) {
    const fixtures::ProcessResult r = run_program({kPython, VOK_READ_DBF_SCRIPT, table.string()});
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value; after
    // a failure the output still goes back and shows up in the caller's comparison.
    EXPECT_EQ(r.status, 0) << "read_dbf.py failed on " << table;
    return r.out;
  }

  fixtures::TempFolder dir_;
};

TEST_F(DbfreadInterop, DbaseTableReadsBackValueForValue) {
  const auto path = dir_ / "interop.dbf";
  {
    // The inner block destroys the table before the other process opens its file.
    Table t = Table::create(path, {FieldDef::character("nombre", 20), FieldDef::numeric("monto", 10, 2),
                                   FieldDef::numeric("cant", 5), FieldDef::date("fecha"), FieldDef::logical("activo")});
    const Field nombre = t.field("nombre"), monto = t.field("monto"), cant = t.field("cant"), fecha = t.field("fecha"),
                activo = t.field("activo");
    struct Values {
      const char* nombre;
      double monto;
      int cant;
      Date fecha;
      bool activo;
    };
    for (const Values& v : {Values{"José Núñez", 1234.5, 42, Date::from_ymd(2019, 3, 15), true},
                            Values{"Ángela Müller €", -0.75, -7, Date::from_ymd(2020, 2, 29), false},
                            Values{"Borrado", 1, 1, Date::from_ymd(2021, 12, 31), true}}) {
      RecordBuffer r = t.blank_record();
      // The literals are UTF-8, but the table holds one byte per character in CP1252: José Núñez
      // is 12 bytes here and 10 in the record.
      r.set_text(nombre, from_utf8(v.nombre, Codepage::CP1252));
      r.set_number(monto, v.monto);
      r.set_integer(cant, v.cant);
      r.set_date(fecha, v.fecha);
      r.set_logical(activo, v.activo);
      t.append(r);
    }
    RecordBuffer blank = t.blank_record();  // name, count, date and logical left blank
    // Zero is stored as a number and reads back as 0.0, unlike the blank CANT, which reads back as
    // null.
    blank.set_number(monto, 0);
    t.append(blank);
    // Rows count from 0, so this marks Borrado. The mark leaves the record in place: the header
    // still counts 4, and the script lists the row on a deleted line after the live ones.
    t.set_deleted(2, true);
    t.flush();
  }
  EXPECT_EQ(read_with_dbfread(path),
            "version 0x03\n"
            "encoding cp1252\n"
            "records 4\n"
            "field NOMBRE C 20 0\n"
            "field MONTO N 10 2\n"
            "field CANT N 5 0\n"
            "field FECHA D 8 0\n"
            "field ACTIVO L 1 0\n"
            "row NOMBRE='José Núñez' MONTO=1234.5 CANT=42 FECHA=2019-03-15 ACTIVO=T\n"
            "row NOMBRE='Ángela Müller €' MONTO=-0.75 CANT=-7 FECHA=2020-02-29 ACTIVO=F\n"
            "row NOMBRE='' MONTO=0.0 CANT=null FECHA=null ACTIVO=null\n"
            "deleted NOMBRE='Borrado' MONTO=1.0 CANT=1 FECHA=2021-12-31 ACTIVO=T\n");
}

TEST_F(DbfreadInterop, FoxProTableKeepsItsNullFlagAndCodePageMark) {
  const auto path = dir_ / "foxpro.dbf";
  {
    CreateOptions options;
    options.format = Format::FoxPro;
    options.codepage = Codepage::CP850;
    Table t = Table::create(path,
                            {FieldDef::character("nombre", 12), FieldDef::numeric("nota", 6, 1).as_nullable(),
                             FieldDef::character("codigo", 4)},
                            options);
    const Field nombre = t.field("nombre"), nota = t.field("nota"), codigo = t.field("codigo");
    RecordBuffer first = t.blank_record();
    first.set_text(nombre, from_utf8("Peña", Codepage::CP850));
    first.set_number(nota, 12.5);
    first.set_text(codigo, "A1");
    t.append(first);
    RecordBuffer second = t.blank_record();
    second.set_text(nombre, from_utf8("Ñuño", Codepage::CP850));
    // A null is a bit in the hidden _NullFlags column, so the call needs that field as well as the
    // one being set. NOTA is the sole nullable field and takes the lowest bit, hence 0x01 in this
    // row and 0x00 in the first.
    second.set_null(nota, t.null_flags_field());
    second.set_text(codigo, "B2");
    t.append(second);
    t.flush();
  }
  EXPECT_EQ(read_with_dbfread(path),
            "version 0x30\n"
            "encoding cp850\n"
            "records 2\n"
            "field NOMBRE C 12 0\n"
            "field NOTA N 6 1\n"
            "field CODIGO C 4 0\n"
            "field _NullFlags 0 1 0\n"
            "row NOMBRE='Peña' NOTA=12.5 CODIGO='A1' _NullFlags=0x00\n"
            "row NOMBRE='Ñuño' NOTA=null CODIGO='B2' _NullFlags=0x01\n");
}

}  // namespace
}  // namespace vok::dbf
