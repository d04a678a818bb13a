#pragma once
// The reconciliation's launcher "Verificar Archivo a Procesar", without its window: the list
// of the files waiting in the two input folders, and its three steps: (1) the dose extract,
// (2) the supply system's consumption table taken in as detalle_consumo_jux.DBF, (3) the
// varicella rows of medicamento brought up to date and the question before the comparison.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "talvero/state/session.h"

namespace vok::talvero {

class ProcInmuni {
 public:
  // Init: fills the list.
  explicit ProcInmuni(Session& session);
  ProcInmuni(const ProcInmuni&) = delete;
  ProcInmuni& operator=(const ProcInmuni&) = delete;

  // List1's lines: "ARCHIVO QOTA", a rule of 67 hyphens, a line per file of the folder
  // dbfprocesar\qota\ (" - " + name + "  (" + its date and time of last change, "dd-mm-yyyy hh:mm:ss" + ")"),
  // an empty line, then the same for dbfprocesar\jux\ under "ARCHIVO JUX".
  const std::vector<std::string>& list() const { return list_; }
  // Text1: the path of the table picked last by (2); empty at opening.
  const std::string& text1() const { return text1_; }

  // " (1)  Procesar ": runs the dose extract, then rebuilds the list whatever its outcome.
  void procesar();
  // "(2)  Ubicar DBF FARQON" with the file the dialog gave (none: cancelled, the box
  // "Seleccione Archivo a Procesar"). The table alone is copied to
  // dbfprocesar\jux\detalle_consumo_jux.DBF, written beside and renamed over an earlier copy;
  // when that folder does not exist yet (the extract never ran), or the file is no table that
  // reads whole with the consumption fields, a box says why and nothing is copied
  // (session.ended_early). Throws files::FileError when the copy fails.
  void ubicar(const std::optional<std::filesystem::path>& chosen);
  // " (3) Procesar Comparativo": sets cpt "90716" on the first rows of 38268 and 32251 of
  // dbfmaestra\medicamento.dbf, adds the varicella row 32251 when the table has none (the
  // table written beside and renamed over the old one), then asks whether to go on. True when
  // the comparison is to open. Throws dbf::TableError when medicamento can't be read or written.
  bool procesar_comparativo();

 private:
  void rutaubica();

  Session& session_;
  std::vector<std::string> list_;
  std::string text1_;
};

// The line of a folder's file in the launcher's list.
std::string launcher_file_line(const std::string& name, std::filesystem::file_time_type changed);

// The comparison form's list "Archivo detallado :": the launcher's, with the line
// "        cantidad de Registro :" + `tcantidad` right-aligned in ten characters after the
// files of dbfprocesar\qota\.
std::vector<std::string> comparison_file_list(const State& state, uint32_t tcantidad);

}  // namespace vok::talvero
