/*
 * Runs a fixed list of rebuild steps under one transaction, announcing each in the status window.
 * Two checks of the register folder come first, so that a wrong folder gives one message and no
 * step is started. A step that returns false doesn't stop the others; it only turns the final
 * result false. rebuild_staff_catalog does a single step inside a transaction that its caller
 * commits.
 */
#include "talvero/import/catalogs/reindexvok.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "platform/files/file_ops.h"
#include "talvero/import/catalogs/catalog_rebuild.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero {
namespace {

// One step of the rebuild: a local catalog, or the index of a shipped table.
struct Step {
  std::string_view status;
  // One of the two pointers is set in each step: the loop tests `catalog` and, when it is null,
  // dereferences `shipped` without a test.
  const LocalCatalog* catalog = nullptr;
  const ShippedIndex* shipped = nullptr;
};

// The order counts for a catalog with a parent: its step has to come after the parent's, or it
// would copy fields from the parent's old rows.
constexpr Step kSteps[] = {
    {"Reindexando Capitulo.dbf...", &kCapitulo},
    {"Reindexando Grupo.dbf...", &kGrupo},
    {"Reindexando Categori.dbf...", &kCategori},
    {"Reindexando TabDiag.dbf...", &kTabdiag},
    {"Reindexando ByPass.dbf...", nullptr, &kBypassIndex},
    {"Reindexando Disa.dbf...", &kDisa},
    {"Reindexando Red.dbf...", &kRed},
    {"Reindexando Microred.dbf...", &kMicrored},
    {"Reindexando Establec.dbf...", &kEstablec},
    {"Reindexando TablaUPS.dbf...", &kTablaups},
    {"Reindexando Dpto.dbf...", &kDpto},
    {"Reindexando Provincia.dbf...", &kProv},
    {"Reindexando Distrito.dbf...", &kDist},
    {"Reindexando Financia.dbf...", &kFinancia},
    {"Reindexando Etnias.dbf...", &kEtnias},
    {"Reindexando TabEtnia.dbf...", &kTabetnia},
    {"Reindexando Etnias_2018.dbf...", &kEtnias2018},
    {"Reindexando Profesio.dbf...", &kProfesio},
    {"Reindexando Etareo.dbf...", nullptr, &kEtareoIndex},
    {"Reindexando MstrPers.dbf...", &kMstrpers},
    {"Reindexando TabVar.dbf...", &kTabvar},
    {"Reindexando grup_000.dbf...", nullptr, &kGrup000Index},
};

}  // namespace

bool reindexvok(Session& session) {
  const std::string& register_folder = session.state.settings._vmpathvokdat;
  const std::filesystem::path folder = session.drives.locate(register_folder);
  // Without the folder every source would be missing, each with its own wait.
  if (!files::path_exists(folder)) {
    session.ui.status_wait(fmt::format("No existe la carpeta {}", session.drives.shown_as_written(register_folder)), 10);
    return false;
  }
  // A folder that holds none of the register's catalogs is no register folder: one word
  // for it, not one wait per catalog.
  if (std::none_of(std::begin(kSteps), std::end(kSteps), [&](const Step& step) {
        // Index-only steps don't count here, since their tables lie in Datos and say nothing about
        // the register folder.
        return step.catalog != nullptr && files::path_exists(catalog_source(folder, *step.catalog));
      })) {
    session.ui.status_wait(
        fmt::format("La carpeta {} no tiene ninguna tabla del VOK: no se cambió ninguna tabla",
                    session.drives.shown_as_written(register_folder)),
        10);
    return false;
  }
  dbf::Transaction transaction(journal_file(session.state));
  bool every_step = true;
  for (const Step& step : kSteps) {
    session.ui.status(step.status);
    // The call stands to the left of && so that it runs even after an earlier step failed; the
    // other way round, the first false would skip all later steps.
    if (step.catalog != nullptr)
      every_step = rebuild_catalog(session, *step.catalog, transaction) && every_step;
    else
      every_step = reindex_shipped_table(session, *step.shipped, transaction) && every_step;
  }
  // Also reached when some steps returned false, so the catalogs that could be rebuilt take
  // effect. An exception leaves the function before this line.
  transaction.commit();
  session.ui.status("Terminado la reindexacion de tablas");
  return every_step;
}

bool rebuild_staff_catalog(Session& session, dbf::Transaction& transaction) {
  return rebuild_catalog(session, kMstrpers, transaction, FixedRow::Omitted);
}

}  // namespace vok::talvero
