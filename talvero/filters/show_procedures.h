#pragma once
// The show procedures of the scope and filter layer that the start runs after restoring
// the settings: each one checks its restored value against its catalog (putting a value the
// catalog lacks back to all) and rewrites its menu prompt and main-window field.
// Every procedure here does nothing until the scope and filter layer overrides it.

namespace vok::talvero {

class ShowProcedures {
 public:
  virtual ~ShowProcedures() = default;

  virtual void p_AmbitoEESS1() {}        // sector choice of the main window
  virtual void p_Ambito1() {}            // scope codes and names from the chain, establishment type
  virtual void p_Servicio1() {}          // care unit
  virtual void p_Periodo1() {}           // period text, year folder, Temp\ folder
  virtual void p_Edad1() {}              // age-group set
  virtual void p_Personal1() {}          // one staff member (also sets the professional group)
  virtual void p_GrupoProfesional1() {}  // professional group
  virtual void p_GrupoMedicos() {}       // doctors only
  virtual void p_GrupoProfesional2() {}  // no staff choice: group, staff and doctors at none
  virtual void p_Financiador1() {}       // financer
  virtual void p_GrupoEtnico1() {}       // ethnic group
  virtual void p_Etnia1() {}             // ethnicity
  virtual void p_GrupoEtnico2() {}       // neither: ethnic group and ethnicity at "00"
};

}  // namespace vok::talvero
