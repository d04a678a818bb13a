#include "quilmaro/shell/menu1.h"

#include "quilmaro/shell/establishment_tables.h"

namespace vok::quilmaro {

bool salir_confirmed(Session& session) {
  return session.ui.message(kSalirQuestion, "Salir", ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
}

void refresh(Session& session) {
  State& s = session.state;
  // The diagnosis copy is the last replaced: a catalog it can't read whole stops the refresh
  // before anything is.
  (void)open_whole_table(session, s.rutabase, "Tabdiag.dbf", kTabdiagFields);
  build_final(session);
  copy_final(session);
  copy_tabdiag(session);
  session.ui.message(kRefreshDone, "", ui::Icon::None, ui::Buttons::Ok);
  s.bandindex = true;
  s.principal.contPeriodo_enabled = true;
  s.principal.focus = "ComboAnio";
}

}  // namespace vok::quilmaro
