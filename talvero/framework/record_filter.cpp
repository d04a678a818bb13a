#include "talvero/framework/record_filter.h"

#include <array>
#include <string>
#include <string_view>

namespace vok::talvero {
namespace {

using xbase::Condition;

constexpr std::array<std::string_view, 3> kAdministrative = {"cod_disa", "cod_red", "cod_mic"};
constexpr std::array<std::string_view, 3> kGeographic = {"cod_dpto", "cod_prov", "cod_dist"};

// The first `count` of `fields` of `table` equal the first `count` of `codes`.
Condition codes_equal(const dbf::Table& table, const std::array<std::string_view, 3>& fields,
                      const std::array<std::string, 3>& codes, int count) {
  Condition all;
  for (int i = 0; i < count; ++i) all = all.and_(xbase::field_equals(table, fields[i], codes[i]));
  return all;
}

Condition scope_term(const State& state, const dbf::Table& records, xbase::WorkArea& establec) {
  const std::array<std::string, 3> administrative = {state._cdisa, state._cred, state._cmred};
  const std::array<std::string, 3> geographic = {state._cdpto, state._cprov, state._cdist};
  const int level = state.settings._vmnivel;
  if (level >= 2 && level <= 4)
    return xbase::on_related(establec, codes_equal(establec.table(), kAdministrative, administrative, level - 1));
  if (level == 5) return xbase::field_equals(records, "cod_estab", state._ccodestab);
  if (level >= 6 && level <= 8)
    return xbase::on_related(establec, codes_equal(establec.table(), kGeographic, geographic, level - 5));
  if (level >= 9 && level <= 11) return codes_equal(records, kGeographic, geographic, level - 8);
  return Condition();
}

}  // namespace

Condition FilterCad(Session&) {
  // No term applies yet: every record passes.
  return Condition();
}

Condition period_and_scope(const State& state, const dbf::Table& records, xbase::WorkArea& establec) {
  const Settings& settings = state.settings;
  return xbase::date_between(records, "fecha", settings._vmfechaini, settings._vmfechafin)
      .and_(scope_term(state, records, establec));
}

}  // namespace vok::talvero
