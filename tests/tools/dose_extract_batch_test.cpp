// The monthly dose extract through the headless driver: a synthetic register month imported
// into a fresh program folder, the extract run at a DISA, and infovalidado.dbf read back by
// an independent reader (Debian's python3-dbfread).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(DoseExtractBatch, WritesTheRowsOfADisa) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 300});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status,
            0);
  const fs::path program = tmp / "talvero";
  const dbf::Table establec = dbf::Table::open(program / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
  ASSERT_GT(establec.record_count(), 0u);
  const std::string disa(establec.row(0).text(establec.field("cod_disa")));

  const fixtures::ProcessResult run = fixtures::run_talvero_batch(
      tmp, {"--scope", "2", disa, "_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_inmun_fto_b1_b2_n"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Aviso al Usuario\nTermino el proceso de Información de Vacuna\n"), std::string::npos) << run.out;
  const fs::path table = program / "Datos" / "QOTA_JUX" / "dbfprocesar" / "qota" / "infovalidado.dbf";
  // The fields, whether the rows stand in key order, each row's month and code, some dose.
  const std::string script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], load=True)\n"
      "keys = [(r['ANO'], r['MES'], r['COD_2000'].strip()) for r in t.records]\n"
      "print(len(t.field_names), t.field_names[:4], t.field_names[-1])\n"
      "print(len(keys) > 0, keys == sorted(keys), len(set(keys)) == len(keys))\n"
      "print(all(r['MES'] == '03' and r['CODIGO'].startswith('_' + sys.argv[2]) and ' / ' in r['CODIGO'] for r in t.records))\n"
      "print(sum(sum(v for k, v in r.items() if k.startswith('CO') and k != 'CODIGO' and k != 'COD_2000') for r in t.records) > 0)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, table.string(), disa}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "251 ['ANO', 'MES', 'COD_2000', 'CODIGO'] CO244\nTrue True True\nTrue\nTrue\n");

  // From 2018 a department of residence has no template: the run ends and leaves the table.
  const std::string dpto(establec.row(0).text(establec.field("cod_dpto")));
  const auto before = fs::last_write_time(table);
  const fixtures::ProcessResult refused = fixtures::run_talvero_batch(
      tmp, {"--scope", "9", dpto, "_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_inmun_fto_b1_b2_n"});
  EXPECT_EQ(refused.status, 3) << refused.out;
  EXPECT_NE(refused.out.find("No existe el archivo .XLTX\nNo existe el archivo .XLT\n"), std::string::npos) << refused.out;
  EXPECT_EQ(fs::last_write_time(table), before);
}

// The launcher's buttons: (2) before the extract ever ran names the missing folder; then (1),
// (2) with a table of any name, and (3) with its question answered Yes, each printing the list.
TEST(DoseExtractBatch, TheLauncherButtonsPrintTheirList) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 50});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status,
            0);
  const fs::path picked = tmp / "Consumo de marzo.dbf";
  fixtures::write_table(picked, talvero::qota_jux::consumption_fields(), {"99999|S|201903|00585|10|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"});
  const std::string rule(67, '-');
  const fixtures::ProcessResult early = fixtures::run_talvero_batch(tmp, {"reconcile", "consumption", picked.string()});
  EXPECT_EQ(early.status, 3) << early.out;
  EXPECT_NE(early.out.find("No existe la carpeta "), std::string::npos) << early.out;
  EXPECT_NE(early.out.find(fmt::format("ARCHIVO QOTA\n{0}\n\nARCHIVO JUX\n{0}\n\n", rule)), std::string::npos) << early.out;

  // The installation's starter masters: medicamento holds 38268 and not 32251.
  const fixtures::ProcessResult extract =
      fixtures::run_talvero_batch(tmp, {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "reconcile", "extract"});
  ASSERT_EQ(extract.status, 0) << extract.out;
  EXPECT_NE(extract.out.find(fmt::format("Termino el proceso de Información de Vacuna\nARCHIVO QOTA\n{}\n - infovalidado.dbf  (", rule)),
            std::string::npos)
      << extract.out;
  const fixtures::ProcessResult taken = fixtures::run_talvero_batch(tmp, {"reconcile", "consumption", picked.string()});
  ASSERT_EQ(taken.status, 0) << taken.out;
  EXPECT_NE(taken.out.find(fmt::format("ARCHIVO JUX\n{}\n - detalle_consumo_jux.DBF  (", rule)), std::string::npos) << taken.out;
  const fixtures::ProcessResult compare = fixtures::run_talvero_batch(tmp, {"reconcile", "compare"});
  EXPECT_NE(compare.out.find("Aviso al usaurio\nVerfique que exista un unico archivo DBF en QOTA y Archivo JUX\n"), std::string::npos)
      << compare.out;
  const dbf::Table medicamento =
      dbf::Table::open(tmp / "talvero" / "Datos" / "QOTA_JUX" / "dbfmaestra" / "medicamento.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(medicamento.record_count(), 15u);  // the varicella row 32251 added
  // The installation has no registry renaes: the comparison names it and rewrites nothing.
  EXPECT_EQ(compare.status, 3) << compare.out;
  EXPECT_NE(compare.out.find("No existe la tabla "), std::string::npos) << compare.out;

  // With the registry of the installation's establishments the comparison writes its table:
  // the synthetic month's doses, without consumption of theirs.
  const dbf::Table establec = dbf::Table::open(tmp / "talvero" / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
  std::vector<std::string> registry;
  for (uint32_t r = 0; r < establec.record_count(); ++r) {
    const dbf::Row e = establec.row(r);
    const auto text = [&](const char* f) { return std::string(e.text(establec.field(f))); };
    registry.push_back(fmt::format("{}|{}|{}|{}|{}||||||", std::stoll(text("cod_estab")), text("cod_dpto"), text("cod_prov"),
                                   text("cod_dist"), text("desc_estab")));
  }
  fixtures::write_table(tmp / "talvero" / "Datos" / "renaes.dbf", talvero::qota_jux::renaes_fields(), registry);
  const fixtures::ProcessResult compared = fixtures::run_talvero_batch(tmp, {"reconcile", "compare"});
  ASSERT_EQ(compared.status, 0) << compared.out;
  EXPECT_NE(compared.out.find("Termino de Relacionar QOTA y JUX"), std::string::npos) << compared.out;
  const dbf::Table medesta =
      dbf::Table::open(tmp / "talvero" / "Datos" / "QOTA_JUX" / "dbfmaestra" / "dbfmedesta.dbf", dbf::Access::ReadOnly);
  double doses = 0;
  for (uint32_t r = 0; r < medesta.record_count(); ++r) doses += medesta.row(r).number(medesta.field("cantqota"));
  EXPECT_GT(doses, 0) << medesta.record_count() << " rows\n" << compared.out;

  // The workbook buttons over the installation's templates: one workbook per vaccine with rows
  // (its title and chart) and one per department and DISA.
  const fs::path qota = tmp / "talvero" / "Datos" / "QOTA_JUX";
  for (const char* button : {"resumen", "grafico"}) {
    const fixtures::ProcessResult made = fixtures::run_talvero_batch(tmp, {"reconcile", button, "Diresa", "3", "3"});
    ASSERT_EQ(made.status, 0) << made.out;
    EXPECT_NE(made.out.find(" Se a terminado la copia de archivo"), std::string::npos) << made.out;
  }
  const fixtures::ProcessResult detail = fixtures::run_talvero_batch(tmp, {"reconcile", "detallado"});
  ASSERT_EQ(detail.status, 0) << detail.out;
  EXPECT_NE(detail.out.find("Termino el proceso de Crear archivo"), std::string::npos) << detail.out;
  const std::string script =
      "import sys, os, openpyxl\n"
      "for folder in sys.argv[1:]:\n"
      "  for name in sorted(os.listdir(folder)):\n"
      "    if not name.endswith('.xlsx'): continue\n"
      "    wb = openpyxl.load_workbook(os.path.join(folder, name))\n"
      "    ws = wb.worksheets[0]\n"
      "    if ws.title == 'RESUMEN': print(name[:3], ws['B3'].value.startswith(' MARZO - MARZO 2019,  '), len(ws._charts))\n"
      "    else: print(name[:6], ws.title, ws['A1'].value, ws.max_row > 1)\n";
  const fixtures::ProcessResult books = fixtures::run_program(
      {"/usr/bin/python3", "-c", script, (qota / "excelgenerado").string(), (qota / "excelgenerado" / "detalle_qotajux").string()}, {});
  ASSERT_EQ(books.status, 0) << books.out;
  EXPECT_NE(books.out.find("RED True 1\n"), std::string::npos) << books.out;
  EXPECT_NE(books.out.find("DIS True 1\n"), std::string::npos) << books.out;
  EXPECT_NE(books.out.find("DISA_D DETALLE cod_2000 True\n"), std::string::npos) << books.out;
  EXPECT_NE(books.out.find("REGION DETALLE cod_2000 True\n"), std::string::npos) << books.out;
}

// The register's establishment catalog and registry gain 000006208, each a copy of its first
// row but for the code.
void add_establishment_6208(const fs::path& vokdat) {
  for (const char* name : {"establec.dbf", "renaes.dbf"}) {
    dbf::Table table = dbf::Table::open(vokdat / name, dbf::Access::Exclusive);
    dbf::RecordBuffer row = table.read_record(0);
    row.set_text(table.field("cod_estab"), "000006208");
    table.append(row);
  }
}

// Every era's form compares on the shipped masters and mapping, though some count no dose of a
// group's vaccine (measles-rubella to 2013, varicella to 2017): a newborn's BCG dose of March
// at 000006208, extracted at the default scope, stands on the QOTA side of the comparison
// table. The forms to 2013 know no single-dose marker "DU ": there the dose counts nowhere.
TEST(DoseExtractBatch, EveryYearComparesOnTheShippedTables) {
  const struct {
    int year;
    const char* slot;
    int doses;
  } years[] = {{2013, "D90585    ", 1}, {2013, "D90585 DU ", 0}, {2014, "D90585 DU ", 1}, {2015, "D90585 DU ", 1},
               {2016, "D90585 DU ", 1},  {2017, "D90585 DU ", 1}, {2018, "D90585 DU ", 1}, {2019, "D90585 DU ", 1}, {2026, "D90585 DU ", 1}};
  for (const auto& y : years) {
    SCOPED_TRACE(fmt::format("{} {}", y.year, y.slot));
    fixtures::TempFolder tmp;
    synth::write_register(tmp / "VOKDAT", {.year = y.year, .first_month = 3, .last_month = 3, .records = 1});
    add_establishment_6208(tmp / "VOKDAT");
    fixtures::write_month(tmp / "VOKDAT", y.year, 3, {fixtures::rec("cod_2000=000006208 dia=10 edad=1 tip_edad=D", {y.slot})},
                          {fixtures::page("cod_2000=000006208")});
    const std::string vokdat = "_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/";
    ASSERT_EQ(fixtures::run_talvero_batch(tmp, {vokdat, "rebuild"}).status, 0);
    const fixtures::ProcessResult imported =
        fixtures::run_talvero_batch(tmp, {vokdat, "import", std::to_string(y.year), "03"});
    ASSERT_EQ(imported.status, 0) << imported.out;
    const fixtures::ProcessResult extract = fixtures::run_talvero_batch(
        tmp, {fmt::format("_vmfechaini=01-03-{}", y.year), fmt::format("_vmfechafin=31-03-{}", y.year), "reconcile", "extract"});
    ASSERT_EQ(extract.status, 0) << extract.out;
    const fs::path datos = tmp / "talvero" / "Datos";
    fixtures::write_table(datos / "renaes.dbf", talvero::qota_jux::renaes_fields(), {"6208|15|01|08|P.S. SEIS||||||"});
    const fixtures::ProcessResult compared = fixtures::run_talvero_batch(tmp, {"reconcile", "compare"});
    ASSERT_EQ(compared.status, 0) << compared.out;
    EXPECT_NE(compared.out.find("Aviso al Usuario\nTermino de Relacionar QOTA y JUX\n"), std::string::npos) << compared.out;
    const dbf::Table medesta = dbf::Table::open(datos / "QOTA_JUX" / "dbfmaestra" / "dbfmedesta.dbf", dbf::Access::ReadOnly);
    double bcg = 0, others = 0;
    for (uint32_t r = 0; r < medesta.record_count(); ++r) {
      const dbf::Row row = medesta.row(r);
      const bool ours = row.text(medesta.field("cod_2000")) == "000006208" && row.integer(medesta.field("anio")) == y.year &&
                        row.integer(medesta.field("mes")) == 3 && dbf::trim(row.text(medesta.field("codfarqon"))) == "00585";
      (ours ? bcg : others) += row.number(medesta.field("cantqota"));
    }
    EXPECT_EQ(bcg, y.doses);
    EXPECT_EQ(others, 0);
  }
}

}  // namespace
}  // namespace vok
