/*
 * Checks how the establishment tables Final.dbf, Final2.dbf and backup.dbf are built from the
 * catalogs in the base folder, first by open() and later by refresh. The tests start from the
 * catalogs that SetUp writes, and several then rewrite, cut or remove one between open() and
 * refresh(session). Results are read back through dbf::Table or compared as whole files, byte for
 * byte. The refusal tests read their reference bytes before the faulty refresh, so they show that
 * a failed run leaves the earlier tables as they were.
 */
#include "quilmaro/shell/establishment_tables.h"

#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/menu1.h"
#include "tests/quilmaro/shell/quilmaro_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

class EstablishmentTablesTest : public QuilmaroTest {
 protected:
  // Writes the catalogs without opening the session, so a test can still change files in the base
  // folder before it calls open().
  void SetUp() override { write_catalogs(); }
};

TEST_F(EstablishmentTablesTest, AFirstStartBuildsFinalWithoutTouchingTheRegistersDisa) {
  // A backup file that is already there must survive both the start and the exit with its content
  // unchanged.
  file_bytes::write(base() / "disa.bak", "left over");
  const std::string disa = file_bytes::read(base() / "disa.dbf");
  open();

  const dbf::Table final_table = dbf::Table::open(establecimientos() / "Final.dbf", dbf::Access::ReadOnly);
  std::vector<std::string> names;
  for (const dbf::FieldDef& d : final_table.fields()) names.push_back(d.name);
  // The vectors are compared whole, so the order of the fields counts as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"DISA", "COD_DISA", "DESC_DISA", "COD_RED", "DESC_RED", "COD_MIC",
                                             "DESC_MICRO", "COD_ESTAB", "CAT_ESTAB", "DESC_ESTAB", "AMBITO"}));
  EXPECT_EQ(final_table.fields()[0], dbf::FieldDef::numeric("DISA", 2));
  // The establishment without a Microred is left out; the registry is found by number.
  ASSERT_EQ(final_table.record_count(), 2u);
  const auto& flags = final_table.null_flags_field();
  const dbf::Field estab = final_table.field("cod_estab"), cat = final_table.field("cat_estab"),
                   ambito = final_table.field("ambito"), number = final_table.field("disa");
  // Rows are taken by position, which also fixes their order: number 7 comes before 34.
  const dbf::Row callao = final_table.row(0), lima = final_table.row(1);
  EXPECT_EQ(callao.integer(number), 7);
  EXPECT_EQ(callao.text(estab), "000000101");
  // A category or ambito that is not known must come out null, not as blanks or zero. The null
  // flags sit in a field of their own, which is why is_null needs it.
  EXPECT_TRUE(callao.is_null(cat, flags) && callao.is_null(ambito, flags));
  EXPECT_EQ(lima.integer(number), 34);
  EXPECT_EQ(dbf::trim_right(lima.text(cat)), "I-1");
  EXPECT_EQ(lima.integer(ambito), 1);

  // The list keeps the code as two-digit text, "07", while the DISA field of the table holds the
  // number 7.
  EXPECT_EQ(session.state.principal.ComboDisa_items,
            (std::vector<DisaEntry>{{"CALLAO", "07"}, {"LIMA CIUDAD", "34"}}));
  EXPECT_EQ(file_bytes::read(establecimientos() / "Final2.dbf"), file_bytes::read(establecimientos() / "Final.dbf"));
  exit_sequence(session, [] {});
  EXPECT_EQ(file_bytes::read(base() / "disa.dbf"), disa);
  EXPECT_EQ(file_bytes::read(base() / "disa.bak"), "left over");
}

TEST_F(EstablishmentTablesTest, TheRefreshWritesThreeEqualTablesAndTheDiagnosisCopy) {
  open();
  // DISA 40 is added to disa, red and microred alike, because PS NUEVA points to 40|01|01 and
  // would be left out if one level were missing. The two establishments then give the two records
  // expected below.
  fixtures::write_catalog(base(), "disa", {"34|LIMA CIUDAD", "07|CALLAO", "40|NUEVA"});
  fixtures::write_catalog(base(), "red", {"34|01|RED LIMA", "07|01|RED CALLAO", "40|01|RED NUEVA"});
  fixtures::write_catalog(base(), "microred", {"34|01|01|MR LIMA", "07|01|01|MR CALLAO", "40|01|01|MR NUEVA"});
  fixtures::write_catalog(base(), "establec", {"000006208|PS LIMA|34|01|01", "000000500|PS NUEVA|40|01|01"});
  // With a capital in its name the catalog must still be found, and the copy is still looked for
  // as tabdiag.dbf.
  fs::rename(base() / "tabdiag.dbf", base() / "Tabdiag.dbf");
  session.state.principal.ComboAnio_enabled = session.state.principal.contPeriodo_enabled = false;

  refresh(session);

  const std::string final_bytes = file_bytes::read(establecimientos() / "Final.dbf");
  EXPECT_EQ(dbf::Table::open(establecimientos() / "Final.dbf", dbf::Access::ReadOnly).record_count(), 2u);
  EXPECT_EQ(file_bytes::read(establecimientos() / "Final2.dbf"), final_bytes);
  EXPECT_EQ(file_bytes::read(establecimientos() / "backup.dbf"), final_bytes);
  EXPECT_EQ(file_bytes::read(root() / "Tablas Diagnosticos_servicios/tabdiag.dbf"),
            file_bytes::read(base() / "Tabdiag.dbf"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Actualización Completada!!");
  EXPECT_TRUE(refresh_disabled(session.state));
  // The period group's container opens; what "Confirmar" closed inside it stays closed.
  EXPECT_TRUE(session.state.principal.contPeriodo_enabled);
  EXPECT_FALSE(session.state.principal.ComboAnio_enabled);
  // The DISA list keeps what it showed when the window opened.
  EXPECT_EQ(session.state.principal.ComboDisa_items.size(), 2u);
}

// Each registry listing of an establishment is a row of its own in the three tables.
TEST_F(EstablishmentTablesTest, AnEstablishmentTheRegistryListsTwiceIsListedTwice) {
  open();
  // Both lines carry the number 6208, which has to match the code 000006208 of the catalog. They
  // differ in ambito and category, so the two rows can be told apart.
  fixtures::write_catalog(establecimientos(), "renaes",
                          {"6208|PS LIMA|34|||||||||2|1|I-3", "6208|PS LIMA|34|||||||||2|2|I-4"});
  refresh(session);

  for (const char* name : {"Final.dbf", "Final2.dbf", "backup.dbf"}) {
    SCOPED_TRACE(name);
    const dbf::Table table = dbf::Table::open(establecimientos() / name, dbf::Access::ReadOnly);
    const dbf::Field estab = table.field("cod_estab"), cat = table.field("cat_estab"), ambito = table.field("ambito");
    std::vector<std::string> rows;
    // The rows are collected in table order, so the registry's own order, I-3 before I-4, is
    // checked too.
    table.scan([&](const dbf::Row& r) {
      if (r.text(estab) == "000006208")
        rows.push_back(std::string(dbf::trim_right(r.text(cat))) + "|" + std::to_string(r.integer(ambito)));
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"I-3|1", "I-4|2"}));
  }
}

TEST_F(EstablishmentTablesTest, AMissingCatalogIsNamedAndNothingIsWritten) {
  open();
  const std::string final_bytes = file_bytes::read(establecimientos() / "Final.dbf");
  fs::remove(base() / "microred.dbf");
  // EXPECT_THROW checks the type only. The inner try looks at the file name first and throws the
  // exception on, so that the outer check still sees it.
  EXPECT_THROW(
      {
        try {
          refresh(session);
        } catch (const MissingFile& m) {
          EXPECT_EQ(m.name, "microred.dbf");
          throw;
        }
      },
      MissingFile);
  EXPECT_EQ(file_bytes::read(establecimientos() / "Final.dbf"), final_bytes);
  // The diagnosis copy must not appear either, although its own catalog is present: one missing
  // catalog stops the whole refresh.
  EXPECT_FALSE(fs::exists(root() / "Tablas Diagnosticos_servicios/tabdiag.dbf"));
}

TEST_F(EstablishmentTablesTest, ADiagnosisCatalogCutShortIsRefusedAndTheRootKeepsItsTables) {
  open();
  // A good refresh comes first, so that all four files exist and have bytes to compare with.
  refresh(session);
  const fs::path copy = root() / "Tablas Diagnosticos_servicios/tabdiag.dbf";
  const std::vector<fs::path> kept = {copy, establecimientos() / "Final.dbf", establecimientos() / "Final2.dbf",
                                      establecimientos() / "backup.dbf"};
  std::vector<std::string> before;
  for (const fs::path& p : kept) before.push_back(file_bytes::read(p));
  const std::string whole = file_bytes::read(base() / "tabdiag.dbf");
  // Two kinds of damage are tried: a file ten bytes short, whose header is still there, and a file
  // with no bytes at all.
  for (const std::string& cut : {whole.substr(0, whole.size() - 10), std::string()}) {
    file_bytes::write(base() / "tabdiag.dbf", cut);
    try {
      refresh(session);
      // Reached only if refresh returns normally; without it a refresh that accepts the cut file
      // would pass unnoticed.
      ADD_FAILURE() << "not refused: " << cut.size() << " bytes";
    } catch (const RefusedTable& refused) {
      EXPECT_EQ(refused.refusal, "No se puede leer el archivo tabdiag.dbf");
    }
    // All four files are compared after each cut, so a refresh that replaced some tables before
    // refusing would fail here.
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(file_bytes::read(kept[i]), before[i]) << kept[i];
  }
}

TEST_F(EstablishmentTablesTest, AnEstablishmentCatalogWithoutAFieldItReadsIsRefusedByName) {
  open();
  const std::string final_bytes = file_bytes::read(establecimientos() / "Final.dbf");
  // The new red.dbf is a readable table that lacks only desc_red, so the refusal must come from
  // the check of the fields and name the one that is absent.
  fixtures::write_table(base() / "red.dbf", {dbf::FieldDef::character("cod_disa", 2), dbf::FieldDef::character("cod_red", 2)},
                        {"34|01"});
  try {
    refresh(session);
    ADD_FAILURE() << "not refused";
  } catch (const RefusedTable& refused) {
    EXPECT_EQ(refused.refusal, "El archivo red.dbf no tiene el campo desc_red");
  }
  EXPECT_EQ(file_bytes::read(establecimientos() / "Final.dbf"), final_bytes);
}

TEST_F(EstablishmentTablesTest, TheCatalogsAreSwitchedOpenAndLeftSo) {
  for (const char* name : {"disa.dbf", "red.dbf", "microred.dbf", "establec.dbf"}) {
    std::string bytes = file_bytes::read(base() / name);
    // The first byte of a dbf file tells its version. It is set to 4 in the four catalogs, and
    // open() must leave 3 there on disk.
    bytes[0] = 4;
    file_bytes::write(base() / name, bytes);
  }
  open();
  for (const char* name : {"disa.dbf", "red.dbf", "microred.dbf", "establec.dbf"})
    EXPECT_EQ(file_bytes::read(base() / name)[0], 3) << name;
}

}  // namespace
}  // namespace vok::quilmaro::testing
