/*
 * Holds the list of general errors and filters the general table by the one chosen. The
 * constructor loads and sorts the list, then chooses its first row through row_chosen, the one
 * place that sets the current index, id and description together. btnFiltrar works from those
 * values. It disables itself when used, and the next choice of a row enables it again.
 */
#include "quilmaro/results/detalles.h"

#include <algorithm>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

// The text after its first character, the marker the window leaves out (a whole UTF-8
// character, so that a marker outside ASCII goes whole).
std::string without_marker(std::string_view text) {
  if (text.empty()) return {};
  // Bytes of the form 10xxxxxx continue a UTF-8 character. A leading "•" is E2 80 A2, so n reaches
  // 3; an ASCII marker stops at 1.
  size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return std::string(text.substr(n));
}

}  // namespace

std::string general_error_flag(std::string_view id) {
  const std::string digits(dbf::trim(id));
  // The size test keeps the unsigned subtraction from wrapping: "12" gets one zero, and "1234" is
  // kept whole as "t_error1234".
  return "t_error" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

Detalles::Detalles(Session& session) : session_(session) {
  const State& s = session_.state;
  require_file(session_, s.rutadiagnosticos, "Errores.dbf");
  const dbf::Table errores = dbf::Table::open(host(session_, s.rutadiagnosticos + "Errores.dbf"), dbf::Access::ReadOnly);
  const dbf::Field id = errores.field("id"), tip_error = errores.field("tip_error"), num_reg = errores.field("num_reg");
  errores.scan([&](const dbf::Row& row) {
    const int64_t count = row.integer(num_reg);
    if (count > 0)
      list_.push_back({std::string(dbf::trim(row.text(id))),
                       dbf::to_utf8(dbf::trim_right(row.text(tip_error)), errores.codepage()), count});
  });
  std::stable_sort(list_.begin(), list_.end(),
                   [](const ErrorEntry& a, const ErrorEntry& b) { return a.num_reg > b.num_reg; });
  // The list takes the focus as the window opens: its first row becomes current.
  if (!list_.empty()) row_chosen(0);
}

bool Detalles::row_chosen(size_t index) {
  // The test comes before any assignment, so a refused index keeps the earlier choice.
  if (index >= list_.size()) return false;
  current_ = index;
  id_selec_ = list_[index].id;
  descrip_ = without_marker(list_[index].tip_error);
  btnFiltrar_enabled_ = true;
  return true;
}

bool Detalles::id_chosen(std::string_view id) {
  // Compares the text exactly with the trimmed ids of the list: "7" doesn't find "007".
  const auto found = std::find_if(list_.begin(), list_.end(), [&](const ErrorEntry& e) { return e.id == id; });
  return found != list_.end() && row_chosen(static_cast<size_t>(found - list_.begin()));
}

bool Detalles::btnFiltrar(Browser& browser) {
  if (!btnFiltrar_enabled_) return false;
  // Disabled before the work starts, so if the filter throws, a row must be chosen again before
  // another try.
  btnFiltrar_enabled_ = false;
  const State& s = session_.state;
  require_file(session_, s.rutainformes, "Generales.dbf");
  const std::string filtrado = s.rutatemporal + "filtrado.dbf";
  {
    // The inner block closes generales before the browser is told to show the filtered table.
    session_.current_table = host(session_, s.rutainformes + "Generales.dbf").string();
    const dbf::Table generales = dbf::Table::open(session_.current_table, dbf::Access::ReadOnly);
    const dbf::Field flag = generales.field(general_error_flag(id_selec_));
    dbf::CopyOptions options;
    options.where = [flag](const dbf::Row& row) { return row.integer(flag) == 1; };
    options.format = generales.format();
    dbf::copy_to(generales, host_in(session_, s.rutatemporal, "filtrado.dbf"), options);
    session_.current_table.clear();
  }
  browser.filter_applied(filtrado, descrip_);
  return true;
}

}  // namespace vok::quilmaro
