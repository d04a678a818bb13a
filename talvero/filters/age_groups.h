#pragma once
// The age-group sets of Datos\etareo.dbf and what the chooser `hetareox`, the range editor
// `hetareo` and its record dialog `hetareo1` do with them, without a screen. Nine sets,
// "901" (the standard set, shipped and read-only) to "909", each a list of ranges on the
// encoded-age scale: days 1-29, months 51-61, years 101-199.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/framework/age_group_set.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr std::string_view kStandardAgeGroupSet = "901";
inline constexpr int kAgeGroupSets = 9;  // digits 1 to 9: sets "901" to "909"
// Limits of the record dialog's fields, in characters.
inline constexpr int kAgeGroupDescriptionLength = 25;
inline constexpr int kAgeGroupAbbreviationLength = 11;
inline constexpr int kAgeGroupHastaLength = 3;

// --- encoded ages ---

enum class AgeForm {
  List,   // the editor's list: a blank before the unit (" 5 D", "11 M")
  Field,  // the record dialog: no blank (" 5D", "11M")
};

// The display form of encoded age `age`: the number right-aligned in two places and "D"
// up to 29; age - 50 and "M" up to 61; else age - 100 and "A".
std::string age_display(int age, AgeForm form);

// Where "Agregar" starts a new row after a last row ending at `end`: 51 after 29, 101
// after 61, 0 after 0, 199 after 199, else end + 1.
int age_after_for_agregar(int end);
// The start "Verificar" expects after a row ending at `end`: 1 after 0, 51 after 29,
// 101 after 61, else end + 1 (so 200 after 199).
int age_after_for_verificar(int end);

// The encoded age of a bound typed in the record dialog ("11M" gives 61): the trimmed
// text's last character is the unit, the rest (blanks around it aside) must be digits
// making a number from 1 up to 29 for "D", 11 for "M" and 99 for "A". Anything else
// (another unit, 0, an empty number, 12M, 30D, 100A) is refused: nullopt.
std::optional<int> parse_age_bound(std::string_view text);

// --- the chooser hetareox ---

// "90" followed by `digit`. REQUIRES: 1 <= digit <= 9.
std::string age_group_set_code(int digit);
// The digit of set `code` ("901" gives 1); 0 for a text that names no set.
int age_group_digit(std::string_view code);
// The caption of box `digit`: "ETAPAS DE VIDA (Grupo Etáreo Estandar)" for 1; for 2 to 9
// the set's name, or "<no definido>" when the name is empty.
std::string age_group_caption(const Settings& settings, int digit);
// Checking box `digit` makes its set the chosen one (_vmgrupoetareo).
void choose_age_group(Settings& settings, int digit);
// The rename field of box `digit` lost the focus: its trimmed text becomes the set's name.
// REQUIRES: 2 <= digit <= 9 (set 901 keeps its name).
void name_age_group(Settings& settings, int digit, std::string_view text);
// The argument the "..." button of box `digit` hands to the editor: digit, ";", caption.
std::string age_group_editor_argument(int digit, std::string_view caption);

// The chooser's closing step: rebuilds Datos\etareo.idx on eta_cod from scratch (the editor
// writes the table without it), then puts _vmgrupoetareo back to "901" when the chosen set
// has no (undeleted) row. Throws dbf::TableError, naming the file, when etareo.dbf is
// missing, unreadable or lacks a field, or the index can't be written; the settings then
// stay as they were.
void close_age_group_chooser(Session& session);

// --- the editor hetareo and its record dialog hetareo1 ---

// The record dialog's fields, as shown and as typed (UTF-8).
struct AgeGroupEntry {
  std::string codigo;  // read-only
  std::string descripcion;
  std::string abreviado;
  std::string desde;
  std::string hasta;
};

enum class AgeBound { Desde, Hasta };

// What "Verificar" found.
struct AgeGroupCheck {
  std::string message;                // also shown in the status window
  std::optional<size_t> failing_row;  // the row left current; none for "ESTA CORRECTO"
};

// The editor over one set. It keeps Datos\etareo.dbf open shared, without its index, and
// lists the set's undeleted rows in stored order. Every change is one append, one row
// rewrite, or a delete flag followed by one code per following row, through the table
// engine, so an interruption loses no row that was there.
class AgeGroupEditor {
 public:
  // `argument` is the chooser's: the set's digit, ";" and its name as shown. `session`
  // must outlive the editor. Throws std::invalid_argument for an argument that starts with
  // no digit 1-9, and dbf::TableError when etareo.dbf is missing, unreadable or lacks a field.
  AgeGroupEditor(Session& session, std::string_view argument);
  AgeGroupEditor(const AgeGroupEditor&) = delete;
  AgeGroupEditor& operator=(const AgeGroupEditor&) = delete;

  // "Editor Grupo Etáreo: " followed by the name passed.
  const std::string& title() const { return title_; }
  const std::string& reporte() const { return reporte_; }
  // Set "901": only "Cerrar" works, nothing can be typed in the list.
  bool read_only() const { return reporte_ == kStandardAgeGroupSet; }

  const std::vector<AgeGroupRow>& rows() const { return rows_; }
  // The highlighted row; none while the set is empty.
  std::optional<size_t> current() const { return current_; }
  // REQUIRES: row < rows().size().
  void set_current(size_t row);

  // The operations below REQUIRE !read_only() (else std::logic_error, nothing written).

  // "Agregar": appends a row of the set with the last row's code + 1 starting at
  // age_after_for_agregar(last end), or code 1 starting at 1 in an empty set; description,
  // abbreviation and end blank. The new row becomes current.
  void agregar();
  // "Quitar": deletes the current row and numbers the set's following rows, in order, from
  // its code upwards; the first row becomes current. Nothing without a current row.
  void quitar();
  // Types `text` as the abbreviation of `row` in the list, cut to the field's width.
  // REQUIRES: row < rows().size().
  void set_abbreviation(size_t row, std::string_view text);

  // "Verificar" (see AgeGroupCheck); nullopt, and no message, on an empty set. The failing
  // row, or the last row when only the end at 199 is missing, becomes current; after
  // "ESTA CORRECTO" the first row. The message goes to the status window without waiting.
  std::optional<AgeGroupCheck> verificar();

  // hetareo1 becoming active: the current row's fields (bounds in AgeForm::Field), and
  // argmensaje emptied. REQUIRES: a current row.
  AgeGroupEntry begin_record();
  // hetareo1's "Aceptar": converts "Desde:" and then "Hasta:" (parse_age_bound); a refused
  // bound shows "Error en Formato de Edad: Desde" (or "...: Hasta") in the status window and
  // is returned, nothing stored. Otherwise rewrites the current row with the description
  // and the abbreviation (as typed, cut to 25 and 11 characters) and both bounds, sets
  // argmensaje to "OK", makes the first row current and returns nullopt.
  // REQUIRES: a current row and !read_only().
  std::optional<AgeBound> aceptar(const AgeGroupEntry& entry);

 private:
  void require_writable() const;
  void reload();
  const AgeGroupRow& current_row() const;

  Session& session_;
  std::string reporte_;
  std::string title_;
  dbf::Table table_;
  dbf::Field reporte_field_, cod_field_, desc_field_, abrev_field_, ini_field_, fin_field_;
  std::vector<AgeGroupRow> rows_;
  std::optional<size_t> current_;
};

}  // namespace vok::talvero
