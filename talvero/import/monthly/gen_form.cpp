/*
 * Runs the import of one month from the first checks to the commit. Gen_Form() parses the year and
 * month, finds the monthly files and validates them before it opens a transaction, so a stop at
 * one of these steps leaves the year tables as they were. The care pass then feeds the diagnosis
 * and rule passes, the staff catalog is rebuilt, and one commit puts all of it in place.
 */
#include "talvero/import/monthly/gen_form.h"

#include <fmt/format.h>

#include <cctype>
#include <stdexcept>

#include "platform/files/file_ops.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/import/monthly/care_passes.h"
#include "talvero/import/monthly/evaluar_tablas.h"
#include "talvero/import/monthly/genera_vok.h"
#include "talvero/import/monthly/month_files.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero {
namespace {

// The width must match exactly: with width 2, "03" gives 3, while "3" and "3a" throw. A value
// built from other characters is never returned.
int digits_value(std::string_view text, size_t width, const char* what) {
  int value = 0;
  bool digits = text.size() == width;
  for (char c : text) {
    digits = digits && std::isdigit(static_cast<unsigned char>(c));
    value = value * 10 + (c - '0');
  }
  if (!digits) throw std::invalid_argument(fmt::format("the import takes the {} as {} digits, not \"{}\"", what, width, text));
  return value;
}

}  // namespace

ImportMonth import_month(const State& state, std::string_view lanno, std::string_view lmes) {
  ImportMonth m;
  m.lanno = lanno;
  m.lmes = lmes;
  m.year = digits_value(lanno, 4, "year");
  m.month = digits_value(lmes, 2, "month");
  if (m.month < 1 || m.month > 12) throw std::invalid_argument(fmt::format("there is no month \"{}\"", lmes));
  m.year_folder = state._pathraiz / m.lanno;
  return m;
}

std::optional<std::string_view> import_year_refusal(int year, int current_year) {
  if (year < kFirstImportYear) return "El año no puede ser menor al año 2010";
  if (year > current_year) return "El año no puede ser superior al año actual";
  return std::nullopt;
}

bool Gen_Form(Session& session, std::string_view lanno, std::string_view lmes) {
  ImportMonth month = import_month(session.state, lanno, lmes);
  files::make_folder(month.year_folder);
  const std::optional<MonthFiles> files = find_month_files(session, month);
  if (!files) return false;

  month.lregistros = EvaluarTablas(session, month, *files);
  // Zero stands alike for an empty month, the user's No and a month whose records were all
  // discarded.
  if (month.lregistros == 0) return false;

  // The three year tables and the staff catalog change together, when the transaction
  // commits; the replacements hold their tables until then.
  dbf::Transaction transaction(journal_file(session.state));
  session.ui.status("Preparando los archivos de trabajo");
  MonthReplacement vok = replace_month(session, month, "vok", transaction);
  // The diagnosis rows and rule cells are worked out from each care record as it is laid
  // out; the month is read once.
  CarePasses after_care(session, month, vok.table(), transaction);
  GeneraVok(session, month, *files, vok, &after_care);
  // Both tables' new rows have to be complete before the commit below, and after_care stays in
  // scope until then because it holds their replacements.
  after_care.finish();

  session.ui.status("Reindexando MstrPers.dbf...");
  rebuild_staff_catalog(session, transaction);
  transaction.commit();
  session.ui.message("El proceso ha concluido satisfactoriamente", "Acumulación de datos", ui::Icon::Information,
                     ui::Buttons::Ok);
  return true;
}

}  // namespace vok::talvero
