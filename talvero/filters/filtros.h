#pragma once
// The procedure library `filtros`: every procedure that changes the scope or a filter, or
// shows it. Each writes the saved settings and the derived values of the state, the main
// window's model and the menu prompts; the dialogs it opens come in through FilterDialogs.
// After each procedure the window listener (when set) is told once.

#include <functional>
#include <string>
#include <string_view>

#include "talvero/filters/dialogs.h"
#include "talvero/filters/show_procedures.h"
#include "talvero/state/main_window_model.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class Filtros final : public ShowProcedures {
 public:
  // Every argument must outlive the object. The procedures write session.board and
  // session.prompts.
  Filtros(Session& session, FilterDialogs& dialogs);
  Filtros(const Filtros&) = delete;
  Filtros& operator=(const Filtros&) = delete;

  // Called once at the end of every procedure below that changed the window's model.
  void on_window_change(std::function<void()> listener) { window_changed_ = std::move(listener); }

  // --- scope ---

  // Levels 2-11 open the level's picker; a choice becomes level and chain and p_Ambito1
  // runs. Any other level, or a picker closed without a choice, changes nothing.
  void ZonaTrab(int level);
  // The step-up ("-") procedures: the new level, and the chain emptied or without its last
  // pair; then p_Ambito1.
  void p_DisaNo();
  void p_RedNo();
  void p_MicroRedNo();
  void p_EstablecimientoNo();
  void p_DptoNo();
  void p_ProvNo();
  void p_DistNo();
  void p_RHDptoNo();
  void p_RHProvNo();
  void p_RHDistNo();
  // The scope codes, names and entity name from _vmnivel and _vmentorno; the scope prompts,
  // fields and "-" buttons; the establishment-type filter (back to all at level 5).
  void p_Ambito1() override;
  // The "(*)" of the active scope family in the two block titles.
  void p_Ambito2();
  // A double-click on a block title: at level 1 makes `family` ("A" or "G") the scope
  // family and runs p_Ambito2; at any other level does nothing.
  void choose_scope_family(std::string_view family);

  // --- filters ---

  void p_TipoEstablecimiento(std::string_view code);
  void p_TipoEstablecimiento1();
  void p_AmbitoEESS(std::string_view code);
  void p_AmbitoEESS1() override;
  void p_Servicio();
  void p_Servicio1() override;
  void p_Servicio2();
  // Opens the period dialog; after "OK" runs p_Periodo1.
  void p_Periodo();
  // _cperiodo, nom_mes, the ethnic-group button, the year folder _pathanno (made when
  // missing) and the program's Temp\ folder (made when missing).
  void p_Periodo1() override;
  // Opens the age-group chooser, then always runs p_Edad1.
  void p_Edad();
  void p_Edad1() override;
  void p_GrupoProfesional();
  void p_GrupoProfesional1() override;
  void p_GrupoProfesional2() override;
  void p_GrupoMedicos() override;
  void p_Personal();
  void p_Personal1() override;
  void p_Financiador();
  void p_Financiador1() override;
  void p_Financiador2();
  void p_GrupoEtnico();
  void p_GrupoEtnico1() override;
  void p_GrupoEtnico2() override;
  void p_Etnia();
  void p_Etnia1() override;

 private:
  void ZonaLevel(int level, Picker picker);
  void step_up(int level, bool empty_chain);
  void show_personal(std::string text, bool button);
  void show_etnia(std::string text, bool button);
  // The trimmed first item of the picker's choice; the empty text when it closed without one.
  std::string pick_code(Picker picker);
  void window_changed() const;

  Session& session_;
  MainWindowModel& window_;
  MenuPrompts& menu_;
  FilterDialogs& dialogs_;
  std::function<void()> window_changed_;
};

}  // namespace vok::talvero
