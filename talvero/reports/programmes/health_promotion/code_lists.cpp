/*
 * Parses the shared code lists into one table and hands it out only after checking it against a
 * fixed set of names. The check runs on the first call to code_lists() and the result stays for
 * the life of the process, so rule tables read later, also on several threads, share one
 * unchanging object.
 */
#include "talvero/reports/programmes/health_promotion/code_lists.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>
#include <string_view>

#include "platform/dbf/compare.h"
#include "rule_tables/code_lists.h"

namespace vok::talvero::health_promotion {
namespace {

// Every list the rules of both eras read; the table states each one's size.
constexpr std::array<std::string_view, 37> kLists = {
    "bralto_eval",         "bralto_nivel_1",     "bralto_taller",       "bralto_nivel_2",     "bralto_fases",
    "bralto_taller_2",     "bralto_taller_3",    "bralto_taller_4",     "bralto_reuniones",   "bralto_reuniones_2",
    "bralto_metax1",       "bralto_nt",          "bralto_modulos_nt",   "bralto_fases_nt",    "bralto_cancer",
    "pcomun_reunion",      "pcomun_taller",      "pcomun_capacitacion", "pcomun_taller_2",    "pcomun_tbc_vih",
    "pcomun_capacitacion_2", "pcomun_metax",     "pcomun_zoo",          "pcomun_nt",          "vsana_cancer",
    "vsana_sesion",        "discap_taller",      "reuniones_1_2018",    "nt_educativa_2018",  "nt_asistencia_2018",
    "otros_insectos",      "otros_enfermedades", "otros_talleres",      "otros_actividades",  "otros_practicas",
    "ppr",                 "estrategias",
};

RuleTable checked() {
  RuleTable table = RuleTable::parse(rule_tables::code_lists_name, rule_tables::code_lists);
  // Equal counts together with the lookup of each name below prove the two sets of names the same:
  // a surplus list fails here, a renamed one fails at the lookup.
  if (table.lists.size() != kLists.size())
    throw std::logic_error(fmt::format("the code lists hold {} lists, not {}", table.lists.size(), kLists.size()));
  for (const std::string_view name : kLists) {
    const auto it = table.lists.find(name);
    if (it == table.lists.end()) throw std::logic_error(fmt::format("the code list {} is missing", name));
    // A position is that of the first equal element: a second one could never be counted.
    for (size_t a = 0; a < it->second.size(); ++a)
      for (size_t b = a + 1; b < it->second.size(); ++b)
        if (dbf::trim_right(it->second[a]) == dbf::trim_right(it->second[b]))
          throw std::logic_error(fmt::format("the code list {} holds \"{}\" twice", name, it->second[a]));
  }
  return table;
}

}  // namespace

// If a check throws, the static stays uninitialised and the next call parses and checks again.
const RuleTable& code_lists() {
  static const RuleTable table = checked();
  return table;
}

}  // namespace vok::talvero::health_promotion
