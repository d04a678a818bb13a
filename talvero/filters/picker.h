#pragma once
// The catalog pickers: every member lists one local catalog of Datos\ in stored order,
// narrowed by a restriction fixed at opening and by a search text, and hands back the
// chosen row's fields at their stored widths joined by ";". One table of layouts says how
// the members differ; PickerModel is the logic of any of them, without a screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/filters/dialogs.h"
#include "talvero/state/state.h"

namespace vok::talvero {

// The search box holds at most this many characters, turned into capitals as typed.
inline constexpr int kPickerSearchLength = 12;

// A setting that a restriction compares a catalog code with.
enum class PickerSetting : uint8_t {
  _cdisa,
  _cred,
  _cdpto,
  _cprov,
  _vm_fm_capitulo,  // nothing defines these two: they read as the empty text
  _vm_fm_grupo,
};

// A row is listed when `field` equals the setting, trailing blanks aside.
struct PickerCondition {
  std::string_view field;
  PickerSetting setting;
};

struct PickerColumn {
  std::string_view header;
  std::string_view fields;     // "cod_disa+cod_red": the fields shown one after the other
  bool small_letters = false;  // shown in lower case
};

struct PickerLayout {
  std::string_view caption;
  std::string_view catalog;  // Datos\<catalog>.dbf
  std::span<const PickerColumn> columns;
  // The texts the search looks inside, each one or more fields written "a+b" and read one
  // after the other, so that a search text may run across them.
  std::span<const std::string_view> searched;
  std::span<const PickerCondition> restriction;  // all must hold; empty: every row
  std::span<const std::string_view> returned;    // the return text's fields, in order
  bool search_ignores_case = false;
  // The catalog is the period's ethnicity catalog (ethnicity_catalog.h) in place of `catalog`.
  bool period_ethnicity = false;
};

namespace picker_layouts {
// clang-format off
inline constexpr PickerColumn kDisaColumns[] = {{"Cód.", "cod_disa"}, {"DISA", "desc_disa"}};
inline constexpr std::string_view kDisaSearched[] = {"cod_disa", "desc_disa"};
inline constexpr std::string_view kDisaReturned[] = {"cod_disa", "desc_disa"};

inline constexpr PickerColumn kRedColumns[] = {
    {"Cód.", "cod_disa+cod_red"}, {"RED", "desc_red"}, {"Disa", "desc_disa"}};
inline constexpr std::string_view kRedSearched[] = {"cod_disa+cod_red", "desc_red"};
inline constexpr PickerCondition kRedRestriction[] = {{"cod_disa", PickerSetting::_cdisa}};
inline constexpr std::string_view kRedReturned[] = {"cod_disa", "desc_disa", "cod_red", "desc_red"};

inline constexpr PickerColumn kMicroredColumns[] = {
    {"Cód.", "cod_disa+cod_red+cod_mic"}, {"MICRORED", "desc_mic"}, {"Red", "desc_red", true}, {"Disa", "desc_disa"}};
inline constexpr std::string_view kMicroredSearched[] = {"cod_disa+cod_red+cod_mic", "desc_mic"};
inline constexpr PickerCondition kMicroredRestriction[] = {{"cod_disa", PickerSetting::_cdisa},
                                                           {"cod_red", PickerSetting::_cred}};
inline constexpr std::string_view kMicroredReturned[] = {"cod_disa", "desc_disa", "cod_red",
                                                         "desc_red", "cod_mic",   "desc_mic"};

inline constexpr PickerColumn kEstablecColumns[] = {{"Cód.", "cod_estab"}, {"ESTABLECIMIENTO", "desc_estab"},
                                                    {"Microred", "desc_mic", true}, {"Red", "desc_red", true},
                                                    {"Disa", "desc_disa"}};
inline constexpr std::string_view kEstablecSearched[] = {"cod_estab", "desc_estab"};
inline constexpr std::string_view kEstablecReturned[] = {"cod_disa", "desc_disa", "cod_red",   "desc_red",
                                                         "cod_mic",  "desc_mic",  "cod_estab", "desc_estab"};

inline constexpr PickerColumn kDptoColumns[] = {{"Cód.", "cod_dpto"}, {"DEPARTAMENTO", "desc_dpto"}};
inline constexpr std::string_view kDptoSearched[] = {"cod_dpto", "desc_dpto"};
inline constexpr std::string_view kDptoReturned[] = {"cod_dpto", "desc_dpto"};

inline constexpr PickerColumn kProvColumns[] = {
    {"Cod.", "cod_dpto+cod_prov"}, {"PROVINCIA", "desc_prov"}, {"Departamento", "desc_dpto"}};
inline constexpr std::string_view kProvSearched[] = {"cod_dpto+cod_prov", "desc_prov"};
inline constexpr PickerCondition kProvRestriction[] = {{"cod_dpto", PickerSetting::_cdpto}};
inline constexpr std::string_view kProvReturned[] = {"cod_dpto", "desc_dpto", "cod_prov", "desc_prov"};

inline constexpr PickerColumn kDistColumns[] = {{"Cód.", "cod_dpto+cod_prov+cod_dist"}, {"DISTRITO", "desc_dist"},
                                                {"Provincia", "desc_prov", true}, {"Departamento", "desc_dpto"}};
inline constexpr std::string_view kDistSearched[] = {"cod_dpto+cod_prov+cod_dist", "desc_dist"};
inline constexpr PickerCondition kDistRestriction[] = {{"cod_dpto", PickerSetting::_cdpto},
                                                       {"cod_prov", PickerSetting::_cprov}};
inline constexpr std::string_view kDistReturned[] = {"cod_dpto", "desc_dpto", "cod_prov",
                                                     "desc_prov", "cod_dist", "desc_dist"};

inline constexpr PickerColumn kUpsColumns[] = {{"Cód.", "cod_servsa"}, {"Unidad Productora de Salud", "desc_servs"}};
inline constexpr std::string_view kUpsFields[] = {"cod_servsa", "desc_servs"};

inline constexpr PickerColumn kProfesioColumns[] = {{"Cód.", "cod_prof"}, {"Grupo Profesional", "desc_prof"}};
inline constexpr std::string_view kProfesioSearched[] = {"desc_prof"};
inline constexpr std::string_view kProfesioReturned[] = {"cod_prof", "desc_prof"};

inline constexpr PickerColumn kPersonalColumns[] = {{"Cód.", "codpsal"}, {"Personal", "nombre"}};
inline constexpr std::string_view kPersonalFields[] = {"codpsal", "nombre"};

inline constexpr PickerColumn kFinanciaColumns[] = {{"Cód.", "cod_fina"}, {"Financiador", "desc_fina"}};
inline constexpr std::string_view kFinanciaFields[] = {"cod_fina", "desc_fina"};

inline constexpr PickerColumn kEtniasColumns[] = {{"Cód.", "codgen"}, {"Grupo Etnico", "pertetnia"}};
inline constexpr std::string_view kEtniasFields[] = {"codgen", "pertetnia"};

inline constexpr PickerColumn kEtniaColumns[] = {{"Cód.", "cod_etni"}, {"Etnia", "desc_etni"}};
inline constexpr std::string_view kEtniaFields[] = {"cod_etni", "desc_etni"};

inline constexpr PickerColumn kCapituloColumns[] = {{"Cód.", "cod_cap"}, {"NOMBRE DEL CAPÍTULO", "desc_cap"}};
inline constexpr std::string_view kCapituloFields[] = {"cod_cap", "desc_cap"};

inline constexpr PickerColumn kGrupoColumns[] = {{"Cód.", "cod_gru"}, {"NOMBRE DEL GRUPO", "desc_gru"}};
inline constexpr std::string_view kGrupoFields[] = {"cod_gru", "desc_gru"};
inline constexpr PickerCondition kGrupoRestriction[] = {{"cod_cap", PickerSetting::_vm_fm_capitulo}};

inline constexpr PickerColumn kCategoriColumns[] = {{"Cód.", "cod_cat"}, {"NOMBRE DEL CATEGORIA", "desc_cat"}};
inline constexpr std::string_view kCategoriFields[] = {"cod_cat", "desc_cat"};
inline constexpr PickerCondition kCategoriRestriction[] = {{"cod_gru", PickerSetting::_vm_fm_grupo}};
// clang-format on

inline constexpr PickerLayout kHdisa{"Seleccionar DISA", "disa", kDisaColumns, kDisaSearched, {}, kDisaReturned};
inline constexpr PickerLayout kHred{"Seleccionar RED", "red", kRedColumns, kRedSearched, kRedRestriction, kRedReturned};
inline constexpr PickerLayout kHmicrred{"Seleccionar MICRORED", "microred",           kMicroredColumns,
                                      kMicroredSearched,      kMicroredRestriction, kMicroredReturned};
// No restriction: an establishment of any scope can be chosen, bringing its own chain.
inline constexpr PickerLayout kHestable{
    "Seleccionar ESTABLECIMIENTO", "establec", kEstablecColumns, kEstablecSearched, {}, kEstablecReturned};
inline constexpr PickerLayout kHdpto{"Seleccionar DEPARTAMENTO", "dpto", kDptoColumns, kDptoSearched, {}, kDptoReturned};
inline constexpr PickerLayout kHprov{"Seleccionar PROVINCIA", "prov",           kProvColumns,
                                   kProvSearched,           kProvRestriction, kProvReturned};
inline constexpr PickerLayout kHdist{"Seleccionar DISTRITO", "dist",           kDistColumns,
                                   kDistSearched,          kDistRestriction, kDistReturned};
inline constexpr PickerLayout kHservicios{"Seleccionar UPS", "tablaups", kUpsColumns, kUpsFields, {}, kUpsFields};
inline constexpr PickerLayout kHgrupoprofesional{
    "Seleccionar GRUPO PROFESIONAL", "profesio", kProfesioColumns, kProfesioSearched, {}, kProfesioReturned};
inline constexpr PickerLayout kHpersonal{
    "Seleccionar PERSONAL", "mstrpers", kPersonalColumns, kPersonalFields, {}, kPersonalFields};
inline constexpr PickerLayout kHfinanciador{
    "Seleccionar FINANCIADOR", "financia", kFinanciaColumns, kFinanciaFields, {}, kFinanciaFields};
inline constexpr PickerLayout kHgrupoetnico{
    "Seleccionar GRUPO ETNICO", "etnias", kEtniasColumns, kEtniasFields, {}, kEtniasFields};
inline constexpr PickerLayout kHetnia{
    "Seleccionar ETNIA", "tabetnia", kEtniaColumns, kEtniaFields, {}, kEtniaFields, true, true};
inline constexpr PickerLayout kHcapitulo{
    "Seleccionar CAPÍTULO de Morbilidad", "capitulo", kCapituloColumns, kCapituloFields, {}, kCapituloFields};
inline constexpr PickerLayout kHgrupom{"Seleccionar GRUPO de Morbilidad", "grupo", kGrupoColumns,
                                     kGrupoFields, kGrupoRestriction, kGrupoFields};
inline constexpr PickerLayout kHcategori{"Seleccionar CATEGORIA de Morbilidad", "categori", kCategoriColumns,
                                       kCategoriFields, kCategoriRestriction, kCategoriFields};
}  // namespace picker_layouts

// The layout of `picker`. The residence pickers hrhdpto, hrhprov and hrhdist are hdpto,
// hprov and hdist.
const PickerLayout& picker_layout(Picker picker);

// One opening of a picker: its catalog open read-only, the rows of the restriction, the
// rows of the last search, the current row. Rows are numbered 0 .. row_count()-1 in the
// catalog's stored order; deleted rows are never listed. Texts given and returned are UTF-8.
class PickerModel {
 public:
  // Opens the picker's catalog in state._pathdatos (found without regard to case; hetnia:
  // tabetnia.dbf while the year of settings._vmfechaini is 2017 or earlier, else
  // etnias_2018.dbf) and lists the rows that pass the restriction, the first current.
  // "Seleccionar" starts enabled, even over an empty list.
  // Throws dbf::TableError when the catalog is missing or unreadable or lacks a field.
  PickerModel(const State& state, Picker picker);

  PickerModel(const PickerModel&) = delete;
  PickerModel& operator=(const PickerModel&) = delete;

  Picker picker() const { return picker_; }
  const PickerLayout& layout() const { return layout_; }
  std::string_view caption() const { return layout_.caption; }

  size_t column_count() const { return layout_.columns.size(); }
  // REQUIRES: column < column_count().
  std::string_view header(size_t column) const { return layout_.columns[column].header; }
  // The column's stored width in characters: its fields' lengths added.
  size_t column_width(size_t column) const;

  size_t row_count() const { return rows_.size(); }
  // The column's text of a listed row, trailing blanks removed; lower case in a column of
  // small letters. REQUIRES: row < row_count(), column < column_count().
  std::string cell(size_t row, size_t column) const;

  // The current row; nullopt while the list is empty.
  std::optional<size_t> current_row() const;
  // REQUIRES: row < row_count().
  void set_current_row(size_t row);

  // Narrows the list to the rows of the restriction in which `text`, blanks around it
  // removed, occurs inside one of the searched texts (as a plain substring that respects
  // case, or in capitals on both sides for hetnia); an empty text lists the restriction
  // again. The text is only compared, never interpreted. The first row listed becomes
  // current, and "Seleccionar" is enabled exactly when one is. Returns that.
  bool search(std::string_view text);

  // Whether "Seleccionar" is enabled.
  bool can_choose() const { return can_choose_; }

  // The return text of the current row: its returned fields at their full stored widths
  // (not trimmed), each decoded, joined by ";". The empty text when no row is listed, so
  // that "Seleccionar" over an empty list chooses nothing.
  std::string choose() const;

 private:
  using FieldRun = std::vector<dbf::Field>;  // fields read one after the other
  // One byte of the catalog's code page in capitals, or in small letters.
  using CaseMap = std::array<char, 256>;

  FieldRun resolve_run(std::string_view fields) const;
  void list_restriction(const State& state);
  bool matches(const dbf::Row& row, std::string_view needle, std::string& buffer) const;

  Picker picker_;
  const PickerLayout& layout_;
  dbf::Table table_;
  std::vector<FieldRun> columns_;
  std::vector<FieldRun> searched_;
  FieldRun returned_;
  CaseMap upper_{};
  CaseMap lower_{};
  std::vector<uint32_t> restricted_;  // record numbers passing the restriction
  std::vector<uint32_t> rows_;        // record numbers listed now
  size_t current_ = 0;
  bool can_choose_ = true;
};

}  // namespace vok::talvero
