#include "talvero/framework/record_filter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

using xbase::Condition;

constexpr std::string_view kAllServicio = "000000";
constexpr std::string_view kAllPersonal = "00000000000";
constexpr std::string_view kAllCode = "00";

constexpr std::array<std::string_view, 3> kAdministrative = {"cod_disa", "cod_red", "cod_mic"};
constexpr std::array<std::string_view, 3> kGeographic = {"cod_dpto", "cod_prov", "cod_dist"};

bool set(std::string_view value, std::string_view all) { return !dbf::equal_exact(value, all); }

// The first `count` of `fields` of `table` equal the first `count` of `codes`.
Condition codes_equal(const dbf::Table& table, const std::array<std::string_view, 3>& fields,
                      const std::array<std::string, 3>& codes, int count) {
  Condition all;
  for (int i = 0; i < count; ++i) all = all.and_(xbase::field_equals(table, fields[i], codes[i]));
  return all;
}

enum class Scope { All, AdministrativeOnly };

Condition scope_term(const State& state, const dbf::Table& records, xbase::WorkArea& establec, Scope scope) {
  const std::array<std::string, 3> administrative = {state._cdisa, state._cred, state._cmred};
  const std::array<std::string, 3> geographic = {state._cdpto, state._cprov, state._cdist};
  const int level = state.settings._vmnivel;
  if (level >= 2 && level <= 4)
    return xbase::on_related(establec, codes_equal(establec.table(), kAdministrative, administrative, level - 1));
  if (level == 5) return xbase::field_equals(records, "cod_estab", state._ccodestab);
  if (scope == Scope::AdministrativeOnly) return Condition();
  if (level >= 6 && level <= 8)
    return xbase::on_related(establec, codes_equal(establec.table(), kGeographic, geographic, level - 5));
  if (level >= 9 && level <= 11) return codes_equal(records, kGeographic, geographic, level - 8);
  return Condition();
}

Condition period_term(const Settings& s, const dbf::Table& records) {
  return xbase::date_between(records, "fecha", s._vmfechaini, s._vmfechafin);
}

// The chosen sector as a number; 0 for all, an empty or unreadable choice included.
int sector(const Settings& s) {
  const std::string_view text = dbf::trim(s._vmambitoeess);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

Condition doctors_only(xbase::WorkArea& mstrpers) {
  const dbf::Field cod_prof = mstrpers.table().field("cod_prof");
  return xbase::on_related(mstrpers, Condition([cod_prof](const dbf::Row& row) {
                             const std::string_view group = dbf::trim_right(row.text(cod_prof));
                             return std::find(std::begin(kDoctorsGroups), std::end(kDoctorsGroups), group) !=
                                    std::end(kDoctorsGroups);
                           }));
}

struct Areas {
  xbase::WorkArea& ladata;
  xbase::WorkArea& establec;
  xbase::WorkArea& mstrpers;
  xbase::WorkArea& tabetnia;
};

Areas related_areas(Session& session) {
  xbase::WorkAreas& areas = session.areas;
  return {areas.area(kLadataArea), areas.area("establec"), areas.area("mstrpers"), areas.area("tabetnia")};
}

enum class Sector { Chosen, ChosenOrAll, None };

// The filter terms in their order; `sector` says which sector terms join them.
Condition filter_terms(const Settings& s, const Areas& a, Sector with_sector) {
  const dbf::Table& records = a.ladata.table();
  Condition terms;
  if (set(s._vmtipoestablecimiento, "0"))
    terms = terms.and_(xbase::related_field_equals(a.establec, "cod_testb", s._vmtipoestablecimiento));
  if (set(s._vmservicio, kAllServicio)) terms = terms.and_(xbase::field_equals(records, "cod_servsa", s._vmservicio));
  if (set(s._vmgrupoprofesional, kAllCode))
    terms = terms.and_(xbase::related_field_equals(a.mstrpers, "cod_prof", s._vmgrupoprofesional));
  if (set(s._vmpersonal, kAllPersonal)) terms = terms.and_(xbase::field_equals(records, "plaza", s._vmpersonal));
  if (s._vmgrupomedicos) terms = terms.and_(doctors_only(a.mstrpers));
  if (set(s._vmfinanciador, kAllCode)) terms = terms.and_(xbase::field_equals(records, "cod_fina", s._vmfinanciador));
  if (set(s._vmgrupoetnico, kAllCode))
    terms = terms.and_(xbase::related_field_equals(a.tabetnia, "codgen", s._vmgrupoetnico));
  if (set(s._vmetnia, kAllCode)) terms = terms.and_(xbase::field_equals(records, "cod_etni", s._vmetnia));
  if (with_sector == Sector::None) return terms;
  const int chosen = sector(s);
  if (chosen > 0) {
    terms = terms.and_(xbase::on_related(a.establec, xbase::number_between(a.establec.table(), "ambito", chosen, chosen)));
  } else if (with_sector == Sector::ChosenOrAll) {
    terms = terms.and_(xbase::on_related(a.establec, xbase::number_between(a.establec.table(), "ambito", 1, 9)));
  }
  return terms;
}

// The sector part of the criteria line.
std::string_view sector_text(std::string_view choice) {
  const std::string_view code = dbf::trim(choice);
  if (code.empty() || code == "0") return " /  Ambito : TODOS LOS EE.SS ";
  if (code == "1") return " /  Ambito : TEKAR ";
  if (code == "2") return " /  Ambito : ESSALUD ";
  if (code == "3") return " /  Ambito : FF.AA ";
  if (code == "4") return " /  Ambito : PRIVADOS ";
  if (code == "9") return " /  Ambito : OTROS ";
  return {};
}

}  // namespace

Condition period_and_scope(const State& state, const dbf::Table& records, xbase::WorkArea& establec) {
  return period_term(state.settings, records).and_(scope_term(state, records, establec, Scope::All));
}

Condition FilterCad(Session& session) {
  const Areas a = related_areas(session);
  const State& state = session.state;
  return period_and_scope(state, a.ladata.table(), a.establec)
      .and_(filter_terms(state.settings, a, Sector::ChosenOrAll));
}

Condition FilterCadResHab(Session& session) {
  const Areas a = related_areas(session);
  const State& state = session.state;
  const dbf::Table& records = a.ladata.table();
  return period_term(state.settings, records)
      .and_(scope_term(state, records, a.establec, Scope::AdministrativeOnly))
      .and_(filter_terms(state.settings, a, Sector::None));
}

void SetFilterX(Session& session) {
  xbase::WorkAreas& areas = session.areas;
  const int selected = areas.current_number();
  opendbf(session, "establec");
  areas.select(selected);
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  xbase::WorkArea& establec = areas.area("establec");
  ladata.relate(establec, "cod_estab");
  ladata.set_filter(period_and_scope(session.state, ladata.table(), establec));
}

Condition f_Validado(Session& session) {
  return filter_terms(session.state.settings, related_areas(session), Sector::Chosen);
}

std::string f_DescCriterio(const Session& session) {
  const Settings& s = session.state.settings;
  const MainWindowModel& board = session.board;
  std::string line;
  const auto add = [&line](std::string_view label, std::string_view text) {
    line.append(label).append(dbf::trim(text)).append("; ");
  };
  if (set(s._vmtipoestablecimiento, "0")) add(" ", board.tipo_establecimiento_caption());
  if (set(s._vmservicio, kAllServicio)) add("UPS ", board.txtUPS);
  add("Edad ", board.txtEdad);
  if (set(s._vmgrupoprofesional, kAllCode) || set(s._vmpersonal, kAllPersonal) || s._vmgrupomedicos)
    add("Personal ", board.txtPersonal);
  if (set(s._vmfinanciador, kAllCode)) add("Financiador ", board.txtFinanciador);
  if (set(s._vmgrupoetnico, kAllCode) || set(s._vmetnia, kAllCode)) add("Etnia ", board.txtEtnia);
  const size_t last = line.rfind(';');
  if (last != std::string::npos) line.resize(last);
  line.append(sector_text(board.comboAmbito)).append("; ");
  return line;
}

}  // namespace vok::talvero
