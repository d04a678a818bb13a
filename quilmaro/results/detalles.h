#pragma once
// The error-detail window `detalles` as a model: the general errors of the last report
// step with their counts, most frequent first, the error chosen, and "Filtrar", which puts
// the scoped Generales rows carrying that error into Temp\filtrado.dbf and shows them in the
// results window's grid. The Qt window shows List1() and calls the handlers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quilmaro/results/browser.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kDetallesCaption = "Detalles de Errores Generales";
inline constexpr std::string_view kDetallesHeading = "ERRORES GENERALES";

// One row of Errores, its texts trimmed and in UTF-8.
struct ErrorEntry {
  std::string id, tip_error;
  int64_t num_reg = 0;
  bool operator==(const ErrorEntry&) const = default;
};

class Detalles {
 public:
  // Opening: the rows of rutadiagnosticos' Errores.dbf whose num_reg is above 0, largest
  // count first (equal counts in record order), the first one chosen. Throws MissingFile
  // without Errores.dbf.
  explicit Detalles(Session& session);
  Detalles(const Detalles&) = delete;
  Detalles& operator=(const Detalles&) = delete;

  // The list List1 shows, one column per field of Errores.
  const std::vector<ErrorEntry>& List1() const { return list_; }
  std::optional<size_t> current() const { return current_; }
  // The chosen error's id and its text without the first character (the marker).
  const std::string& id_selec() const { return id_selec_; }
  const std::string& descrip() const { return descrip_; }
  // "Filtrar" is enabled once an error is chosen; never while the list is empty.
  bool btnFiltrar_enabled() const { return btnFiltrar_enabled_; }

  // The current row of List1 moved to `index`; false, changing nothing, past the list's end.
  bool row_chosen(size_t index);
  // The row of error `id` chosen; false when the list doesn't hold it.
  bool id_chosen(std::string_view id);

  // "Filtrar": the scoped Generales.dbf of rutainformes' rows whose t_error<id> (id in three
  // digits) is 1, with all its columns and its layout, written beside and renamed into
  // rutatemporal's filtrado.dbf; then the results window's grid shows it (the browser's
  // filtered mode). Returns false, doing nothing, while "Filtrar" is disabled. Throws
  // MissingFile without a scoped Generales, dbf::TableError when it lacks the flag.
  bool btnFiltrar(Browser& browser);

 private:
  Session& session_;
  std::vector<ErrorEntry> list_;
  std::optional<size_t> current_;
  std::string id_selec_, descrip_;
  bool btnFiltrar_enabled_ = false;
};

// The flag of general error `id`: "t_error" and the id left-padded with zeros to three
// digits ("7" gives "t_error007").
std::string general_error_flag(std::string_view id);

}  // namespace vok::quilmaro
