/*
 * Builds the conditions that decide which ladata records a report takes, and the text line that
 * describes the choice. The settings become lists of RecordTerm, and all_of joins each list into
 * one condition, testing some terms on the record itself and the others on the current row of a
 * related catalog. A condition therefore gives the right answer only while ladata's relations are
 * in place. The public builders differ in the term lists they join; SetFilterX also installs its
 * condition on ladata.
 */
#include "talvero/framework/record_filter.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

using xbase::Condition;

// The catalogs whose current rows, related to the record, the terms read.
struct Catalogs {
  // A null pointer marks a catalog the caller did not supply: period_and_scope sets establec
  // alone, so a staff or ethnicity term there makes of() throw instead of reading an unrelated
  // row.
  xbase::WorkArea* establec = nullptr;
  xbase::WorkArea* mstrpers = nullptr;
  xbase::WorkArea* tabetnia = nullptr;

  xbase::WorkArea& of(TermRow row) const {
    xbase::WorkArea* area = row == TermRow::Establishment ? establec : row == TermRow::Staff ? mstrpers : tabetnia;
    if (area == nullptr) throw std::logic_error("record filter: a term reads a catalog that is not related");
    return *area;
  }
};

Catalogs related_catalogs(Session& session) {
  xbase::WorkAreas& areas = session.areas;
  // Positional: the order must match the members establec, mstrpers, tabetnia.
  return {&areas.area("establec"), &areas.area("mstrpers"), &areas.area("tabetnia")};
}

const dbf::Table& records_of(Session& session) { return session.areas.area(kLadataArea).table(); }

// All of `terms`, in their order; a catalog's term reads the row related to the record.
Condition all_of(const std::vector<RecordTerm>& terms, const dbf::Table& records, const Catalogs& catalogs) {
  Condition all;
  for (const RecordTerm& term : terms) {
    if (term.row == TermRow::Record) {
      all = all.and_(term_condition(term, records));
    } else {
      // The term is bound to the catalog's own table, not to ladata's, since its field belongs
      // there; on_related then applies it to the row the relation has found.
      xbase::WorkArea& area = catalogs.of(term.row);
      all = all.and_(xbase::on_related(area, term_condition(term, area.table())));
    }
  }
  return all;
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
  // An unlisted code such as "5" adds no sector text, and the criteria line then gets only its
  // closing "; ".
  return {};
}

// The period, then the scope terms.
std::vector<RecordTerm> period_and(const State& state, ScopeTerms scope) {
  // The period heads the list, so its test comes before the scope's.
  std::vector<RecordTerm> terms = {period_term(state.settings)};
  for (RecordTerm& term : scope_terms(state, scope)) terms.push_back(std::move(term));
  return terms;
}

}  // namespace

Condition period_and_scope(const State& state, const dbf::Table& records, xbase::WorkArea& establec) {
  return all_of(period_and(state, ScopeTerms::All), records, Catalogs{.establec = &establec});
}

Condition FilterCad(Session& session) {
  const Catalogs catalogs = related_catalogs(session);
  const dbf::Table& records = records_of(session);
  const State& state = session.state;
  return all_of(period_and(state, ScopeTerms::All), records, catalogs)
      .and_(all_of(filter_terms(state.settings, SectorTerms::ChosenOrAll), records, catalogs));
}

Condition FilterCadResHab(Session& session) {
  const Catalogs catalogs = related_catalogs(session);
  const dbf::Table& records = records_of(session);
  const State& state = session.state;
  return all_of(period_and(state, ScopeTerms::AdministrativeOnly), records, catalogs)
      .and_(all_of(filter_terms(state.settings, SectorTerms::None), records, catalogs));
}

void SetFilterX(Session& session) {
  xbase::WorkAreas& areas = session.areas;
  // opendbf leaves establec's area selected; the saved number lets the caller's selection be
  // restored.
  const int selected = areas.current_number();
  opendbf(session, "establec");
  areas.select(selected);
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  xbase::WorkArea& establec = areas.area("establec");
  // The relation has to exist before the filter is used, because the scope's establishment terms
  // read establec's current row.
  ladata.relate(establec, relation_key(TermRow::Establishment));
  ladata.set_filter(period_and_scope(session.state, ladata.table(), establec));
}

Condition f_Validado(Session& session) {
  const Catalogs catalogs = related_catalogs(session);
  return all_of(filter_terms(session.state.settings, SectorTerms::Chosen), records_of(session), catalogs);
}

std::string f_DescCriterio(const Session& session) {
  const ActiveFilters active = active_filters(session.state.settings);
  const MainWindowModel& board = session.board;
  std::string line;
  const auto add = [&line](std::string_view label, std::string_view text) {
    line.append(label).append(dbf::trim(text)).append("; ");
  };
  if (active.type) add(" ", board.tipo_establecimiento_caption());
  if (active.care_unit) add("UPS ", board.txtUPS);
  add("Edad ", board.txtEdad);
  // Three settings share one text box, so the part is printed once however many of them are
  // active.
  if (active.group || active.staff || active.doctors) add("Personal ", board.txtPersonal);
  if (active.financer) add("Financiador ", board.txtFinanciador);
  if (active.ethnic_group || active.ethnicity) add("Etnia ", board.txtEtnia);
  // Cuts the last separator with its blank, leaving any semicolon inside the texts alone: "
  // HOSPITAL; Edad TODAS; " becomes " HOSPITAL; Edad TODAS", and choice "4" then appends " /
  // Ambito : PRIVADOS ; ".
  const size_t last = line.rfind(';');
  if (last != std::string::npos) line.resize(last);
  line.append(sector_text(board.comboAmbito)).append("; ");
  return line;
}

}  // namespace vok::talvero
