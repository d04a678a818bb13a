/*
 * Looks settings up in the root's ajustes.txt, reading it from the top on each call and keeping
 * nothing between calls, so an edited file counts from the next lookup. admin_key_code takes its
 * text from read_setting and turns it into a number.
 */
#include "quilmaro/shell/ajustes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>

#include "platform/dbf/compare.h"
#include "platform/files/file_ops.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

std::optional<std::string> read_setting(const Session& session, std::string_view name) {
  const std::filesystem::path file = host(session, session.state.rutamatriz + std::string(kAjustesFile));
  if (!files::path_exists(file)) return std::nullopt;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text = dbf::trim(line);
    if (text.empty() || text.front() == '#') continue;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // The first line with the name wins. The split is at the first '=', so "a = b=c" gives "b=c",
    // and "a =" gives an empty value, not nullopt.
    if (same_name(dbf::trim(text.substr(0, equals)), name)) return std::string(dbf::trim(text.substr(equals + 1)));
  }
  return std::nullopt;
}

std::optional<int> admin_key_code(const Session& session) {
  const std::optional<std::string> value = read_setting(session, kClaveAdministrador);
  if (!value || value->empty()) return std::nullopt;
  int code = 0;
  const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), code);
  // The number must use up the whole text: "12x" stops at the x and gives nullopt, as does a value
  // too large for int.
  if (ec != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return code;
}

}  // namespace vok::quilmaro
