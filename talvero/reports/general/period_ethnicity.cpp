/*
 * Opens the ethnicity catalog that the settings select, under one alias whichever it is, and
 * copies its group codes into memory for lookup by record. The catalog must be open before
 * EthnicGroupOfRecord is built.
 */
#include "talvero/reports/general/period_ethnicity.h"

#include <filesystem>

#include "platform/files/resolve.h"
#include "talvero/framework/ethnicity_catalog.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_terms.h"

namespace vok::talvero {

void open_period_ethnicity_catalog(Session& session) {
  const std::string_view catalog = period_ethnicity_catalog(session.state.settings);
  if (catalog == "tabetnia") {
    opendbf(session, "tabetnia");
    return;
  }
  constexpr int kArea = 99;
  const std::filesystem::path file = files::resolve(session.state._pathdatos / (std::string(catalog) + ".dbf"));
  session.areas.open(kArea, file, "tabetnia", dbf::Access::ReadOnly, xbase::OrderSource::build("cod_etni"));
}

EthnicGroupOfRecord::EthnicGroupOfRecord(Session& session)
    : lookup_(session.areas.area(kLadataArea).table(), relation_key(TermRow::Ethnicity),
              session.areas.area("tabetnia")) {
  const dbf::Table& catalog = session.areas.area("tabetnia").table();
  const dbf::Field codgen = catalog.field("codgen");
  codgen_.reserve(catalog.record_count() + 1);
  for (uint32_t r = 0; r < catalog.record_count(); ++r) codgen_.emplace_back(catalog.row(r).raw(codgen));
  // The blank code sits one past the catalog's rows: with 80 rows it is entry 80, which of()
  // returns for a record without a match. It also gives width() an entry when the catalog is
  // empty.
  codgen_.emplace_back(codgen.length, ' ');
}

}  // namespace vok::talvero
