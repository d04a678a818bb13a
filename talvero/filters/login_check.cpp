/*
 * Checks a typed name and password against the stored login rows, comparing both as bytes of the
 * table's own code page. login_aceptar locates the table and lets login_valid decide, then either
 * closes the session's tables or shows the refusal. login_cancelar touches only the state.
 */
#include "talvero/filters/login_check.h"

#include <optional>
#include <string>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/resolve.h"

namespace vok::talvero {
namespace {

// `typed` in the table's code page, trailing blanks removed; nullopt when the code page
// lacks one of its characters (it would come out as '?' and could match a stored '?').
std::optional<std::string> stored_form(std::string_view typed, dbf::Codepage codepage) {
  typed = dbf::trim_right(typed);
  std::string bytes = dbf::from_utf8(typed, codepage);
  // The round trip finds a lost character: it comes back as '?' and so differs from what was
  // typed. A typed '?' survives unchanged and passes.
  if (dbf::to_utf8(bytes, codepage) != typed) return std::nullopt;
  return bytes;
}

}  // namespace

bool login_valid(const std::filesystem::path& usuarios, std::string_view user_name, std::string_view password) {
  const dbf::Table table = dbf::Table::open(usuarios, dbf::Access::ReadOnly);
  const dbf::Field usr_logi = table.field("usr_logi");
  const dbf::Field usr_pass = table.field("usr_pass");
  const std::optional<std::string> login = stored_form(user_name, table.codepage());
  const std::optional<std::string> pass = stored_form(password, table.codepage());
  if (!login || !pass) return false;
  const uint32_t rows = table.record_count();
  for (uint32_t recno = 0; recno < rows; ++recno) {
    const dbf::Row row = table.row(recno);
    // Only trailing blanks are dropped, so " ANA" does not match a stored "ANA".
    if (row.deleted() || dbf::trim_right(row.text(usr_logi)) != *login) continue;
    return dbf::trim_right(row.text(usr_pass)) == *pass;
  }
  return false;
}

bool login_aceptar(Session& session, std::string_view user_name, std::string_view password) {
  if (login_valid(files::resolve(session.state._pathdatos / "usuarios.dbf"), user_name, password)) {
    session.areas.close_all();
    return true;
  }
  session.ui.status(kLoginRefused);
  return false;
}

void login_cancelar(State& state) { state._pathraiz.clear(); }

}  // namespace vok::talvero
