// The health-promotion report through the headless driver: a synthetic month imported into a
// fresh program folder, the workbook made from each era's shipped template and read back by
// an independent reader (Debian's python3-openpyxl).

#include <gtest/gtest.h>

#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// Both years import into one program folder, so the 2016 case runs beside the month of 2019
// already there, and the period passed to the run selects the year. A failed ASSERT ends the test
// and leaves the later year untried.
TEST(HealthPromotionBatch, EachEraFillsItsShippedTemplate) {
  fixtures::TempFolder tmp;
  const struct {
    int year;
    // References are split at blanks, so a blank in a sheet name is written as an underscore here.
    // The script tries the name as it stands, which finds Educación_Salud, then with blanks, which
    // turns OTRAS_ACTIVIDADES_DE_PROMOCION into the real sheet name.
    const char* cells;     // SHEET!CELL read back, blanks between
    // A number is read back as its type name, so "int" holds for whatever count the synthetic
    // records give, zero included, while an empty cell would read "None".
    const char* expected;  // the sheet names, then each cell's value
  } cases[] = {
      {2019, "PP001!G8 PP001!G10 PP001!F8 PP001!C20 PP017!B42 OTRAS_ACTIVIDADES_DE_PROMOCION!G10 PP131!H62",
       "PP001|PP002|PP016|PP017|PP018|PP024|PP131|OTRAS ACTIVIDADES DE PROMOCION | 01-ENERO AL 31-DICIEMBRE 2019 | "
       "- - - | Periodo: | LME sin AE | APP108: DC0021 1, DU756 (metaxénicas) | - - - | int\n"},
      {2016, "Educación_Salud!Q5 Educación_Salud!P5 Vida_Sana!F6 Otras_Actividades!O76 Educación_Salud!B12 "
             "Otras_Actividades!B73 Vida_Sana!H24 Educación_Salud!N13",
       "Educación_Salud|Particip_Comunitaria|Vida_Sana|Otras Actividades | 01-ENERO AL 31-DICIEMBRE 2016 | Periodo: | "
       "- - - | Fecha: | Evaluación IA | Talleres (APP100; U124) por código del slot 2 | U0012 4: | int\n"},
  };
  for (const auto& c : cases) {
    const std::string year = std::to_string(c.year);
    const fs::path vokdat = tmp / ("VOKDAT" + year);
    synth::write_register(vokdat, {.year = c.year, .first_month = 3, .last_month = 3, .records = 2000});
    ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + vokdat.string() + "/", "import", year, "03"}).status,
              0);
    const fs::path book = tmp / ("bralto_" + year + ".xlsx");
    // The period covers the whole year although only March is imported; the date captions expected
    // above, 01-ENERO to 31-DICIEMBRE, come from it.
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {"_vmfechaini=01-01-" + year, "_vmfechafin=31-12-" + year, "run", "r_bralto_fto", "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("No existe"), std::string::npos) << run.out;
    const fixtures::ProcessResult read = fixtures::read_with_openpyxl(
        std::string("out = ['|'.join(wb.sheetnames)]\n"
                    "for ref in '") + c.cells + "'.split():\n"
                    "    sheet, cell = ref.split('!')\n"
                    "    v = wb[sheet if sheet in wb.sheetnames else sheet.replace('_', ' ')][cell].value\n"
                    "    out.append(type(v).__name__ if isinstance(v, (int, float)) else str(v))\n"
                    "print(' | '.join(out))\n",
        book);
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, c.expected) << c.year;
  }
}

}  // namespace
}  // namespace vok
