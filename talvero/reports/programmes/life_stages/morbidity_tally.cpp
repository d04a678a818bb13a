/*
 * Turns the diagnosis slots of care records into counts by diagnosis group, sex and a column the
 * caller picks. A slot counts when its first four characters fall inside one of the fixed ranges
 * and the classification read from diag_clase.dbf gives its code the counted class. The
 * classification is loaded first and must outlive the tally built on it. During the pass each
 * worker adds to its own array, and the arrays are summed only when a total is asked for, so
 * totals are read once the pass has ended.
 */
#include "talvero/reports/programmes/life_stages/morbidity_tally.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/resolve.h"
#include "platform/ui/exception_text.h"

namespace vok::talvero::life_stages {
namespace {

// The groups by number, each from its first to its last category.
constexpr MorbidityGroup kGroups[] = {
    {"DA00", "DA09"}, {"DA15", "DA19"}, {"DA20", "DA28"}, {"DA30", "DA49"}, {"DA50", "DA64"}, {"DA65", "DA69"},
    {"DA70", "DA74"}, {"DA75", "DA79"}, {"DA80", "DA89"}, {"DA90", "DA99"}, {"DB00", "DB09"}, {"DB15", "DB19"},
    {"DB20", "DB24"}, {"DB25", "DB34"}, {"DB35", "DB49"}, {"DB50", "DB64"}, {"DB65", "DB83"}, {"DB85", "DB89"},
    {"DB90", "DB94"}, {"DB95", "DB98"}, {"DB99", "DB99"}, {"DC00", "DC97"}, {"DD00", "DD09"}, {"DD10", "DD36"},
    {"DD37", "DD48"}, {"DD50", "DD53"}, {"DD55", "DD59"}, {"DD60", "DD64"}, {"DD65", "DD69"}, {"DD70", "DD77"},
    {"DD80", "DD89"}, {"DE00", "DE07"}, {"DE10", "DE14"}, {"DE15", "DE16"}, {"DE20", "DE35"}, {"DE40", "DE46"},
    {"DE50", "DE64"}, {"DE65", "DE68"}, {"DE70", "DE90"}, {"DF00", "DF09"}, {"DF10", "DF19"}, {"DF20", "DF29"},
    {"DF30", "DF39"}, {"DF40", "DF48"}, {"DF50", "DF59"}, {"DF60", "DF69"}, {"DF70", "DF79"}, {"DF80", "DF89"},
    {"DF90", "DF98"}, {"DF99", "DF99"}, {"DG00", "DG09"}, {"DG10", "DG14"}, {"DG20", "DG26"}, {"DG30", "DG32"},
    {"DG35", "DG37"}, {"DG40", "DG47"}, {"DG50", "DG59"}, {"DG60", "DG64"}, {"DG70", "DG73"}, {"DG80", "DG83"},
    {"DG90", "DG99"}, {"DH00", "DH06"}, {"DH10", "DH13"}, {"DH15", "DH22"}, {"DH25", "DH28"}, {"DH30", "DH36"},
    {"DH40", "DH42"}, {"DH43", "DH45"}, {"DH46", "DH48"}, {"DH49", "DH52"}, {"DH53", "DH54"}, {"DH55", "DH59"},
    {"DH60", "DH62"}, {"DH65", "DH75"}, {"DH80", "DH83"}, {"DH90", "DH95"}, {"DI00", "DI02"}, {"DI05", "DI09"},
    {"DI10", "DI15"}, {"DI20", "DI25"}, {"DI26", "DI28"}, {"DI30", "DI52"}, {"DI60", "DI69"}, {"DI70", "DI79"},
    {"DI80", "DI89"}, {"DI95", "DI99"}, {"DJ00", "DJ06"}, {"DJ09", "DJ18"}, {"DJ20", "DJ22"}, {"DJ30", "DJ39"},
    {"DJ40", "DJ47"}, {"DJ60", "DJ70"}, {"DJ80", "DJ84"}, {"DJ85", "DJ86"}, {"DJ90", "DJ94"}, {"DJ95", "DJ99"},
    {"DK00", "DK14"}, {"DK20", "DK31"}, {"DK35", "DK38"}, {"DK40", "DK46"}, {"DK50", "DK52"}, {"DK55", "DK63"},
    {"DK65", "DK67"}, {"DK70", "DK77"}, {"DK80", "DK87"}, {"DK90", "DK93"}, {"DL00", "DL08"}, {"DL10", "DL14"},
    {"DL20", "DL30"}, {"DL40", "DL45"}, {"DL50", "DL54"}, {"DL55", "DL59"}, {"DL60", "DL75"}, {"DL80", "DL99"},
    {"DM00", "DM25"}, {"DM30", "DM36"}, {"DM40", "DM54"}, {"DM60", "DM79"}, {"DM80", "DM94"}, {"DM95", "DM99"},
    {"DN00", "DN08"}, {"DN10", "DN16"}, {"DN17", "DN19"}, {"DN20", "DN23"}, {"DN25", "DN29"}, {"DN30", "DN39"},
    {"DN40", "DN51"}, {"DN60", "DN64"}, {"DN70", "DN77"}, {"DN80", "DN98"}, {"DN99", "DN99"}, {"DO00", "DO08"},
    {"DO10", "DO16"}, {"DO20", "DO29"}, {"DO30", "DO48"}, {"DO60", "DO75"}, {"DO80", "DO84"}, {"DO85", "DO92"},
    {"DO94", "DO99"}, {"DP00", "DP04"}, {"DP05", "DP08"}, {"DP10", "DP15"}, {"DP20", "DP29"}, {"DP35", "DP39"},
    {"DP50", "DP61"}, {"DP70", "DP74"}, {"DP75", "DP78"}, {"DP80", "DP83"}, {"DP90", "DP96"}, {"DQ00", "DQ07"},
    {"DQ10", "DQ18"}, {"DQ20", "DQ28"}, {"DQ30", "DQ34"}, {"DQ35", "DQ37"}, {"DQ38", "DQ45"}, {"DQ50", "DQ56"},
    {"DQ60", "DQ64"}, {"DQ65", "DQ79"}, {"DQ80", "DQ89"}, {"DQ90", "DQ99"}, {"DR00", "DR09"}, {"DR10", "DR19"},
    {"DR20", "DR23"}, {"DR25", "DR29"}, {"DR30", "DR39"}, {"DR40", "DR46"}, {"DR47", "DR49"}, {"DR50", "DR69"},
    {"DR70", "DR79"}, {"DR80", "DR82"}, {"DR83", "DR89"}, {"DR90", "DR94"}, {"DR95", "DR99"}, {"DS00", "DS09"},
    {"DS10", "DS19"}, {"DS20", "DS29"}, {"DS30", "DS39"}, {"DS40", "DS49"}, {"DS50", "DS59"}, {"DS60", "DS69"},
    {"DS70", "DS79"}, {"DS80", "DS89"}, {"DS90", "DS99"}, {"DT00", "DT07"}, {"DT08", "DT14"}, {"DT15", "DT19"},
    {"DT20", "DT32"}, {"DT33", "DT35"}, {"DT36", "DT50"}, {"DT51", "DT65"}, {"DT66", "DT78"}, {"DT79", "DT79"},
    {"DT80", "DT88"}, {"DT90", "DT98"}, {"DV01", "DV99"}, {"DW00", "DX59"}, {"DX60", "DX84"}, {"DX85", "DY09"},
    {"DY10", "DY34"}, {"DY35", "DY36"}, {"DY40", "DY84"}, {"DY85", "DY89"}, {"DY90", "DY98"},
};

// The fixed width matters: with four characters in both bounds, plain string comparison orders by
// letter and then by number, which the check and the search below rely on.
bool is_bound(std::string_view b) {
  return b.size() == 4 && b[0] == 'D' && std::isupper(static_cast<unsigned char>(b[1])) &&
         std::isdigit(static_cast<unsigned char>(b[2])) && std::isdigit(static_cast<unsigned char>(b[3]));
}

}  // namespace

void check_morbidity_groups(std::span<const MorbidityGroup> groups) {
  if (groups.size() != kMorbidityGroups)
    throw std::logic_error(fmt::format("the morbidity tally has {} groups, not {}", groups.size(), kMorbidityGroups));
  for (size_t g = 0; g < groups.size(); ++g) {
    const MorbidityGroup& group = groups[g];
    if (!is_bound(group.low) || !is_bound(group.high) || group.high < group.low)
      throw std::logic_error(fmt::format("morbidity group {} has no range of categories", g + 1));
    // Strictly less, because both bounds belong to their group: a group starting at DA09 after
    // DA00-DA09 would claim DA09 twice. Gaps are allowed, as between DA09 and DA15.
    if (g > 0 && !(groups[g - 1].high < group.low))
      throw std::logic_error(fmt::format("morbidity group {} does not follow group {}", g + 1, g));
  }
}

std::span<const MorbidityGroup> morbidity_groups() {
  // The static's initialiser runs the check once, even when several threads arrive together. If
  // the check throws, the static stays uninitialised and the next call checks again.
  static const bool checked = (check_morbidity_groups(kGroups), true);
  (void)checked;
  return kGroups;
}

// The search finds the one group that could hold the category, and its low bound then settles
// whether it does. DA169 is cut to DA16 and gives group 2; DA12 also stops at group 2 but lies
// below DA15, so it gives none.
std::optional<size_t> morbidity_group(std::string_view item) {
  // The length test also lets count() cut the code from position 1 of a matched item.
  if (item.size() < 4 || item[0] != 'D') return std::nullopt;
  const std::string_view category = item.substr(0, 4);
  const std::span<const MorbidityGroup> groups = morbidity_groups();
  // The first group whose upper bound is not below the category.
  const auto it = std::lower_bound(groups.begin(), groups.end(), category,
                                   [](const MorbidityGroup& g, std::string_view c) { return g.high < c; });
  if (it == groups.end() || category < it->low) return std::nullopt;
  return static_cast<size_t>(it - groups.begin()) + 1;
}

DiagnosisClasses DiagnosisClasses::load(const std::filesystem::path& datos) {
  const std::filesystem::path path = files::resolve(datos / "diag_clase.dbf");
  DiagnosisClasses classes;
  try {
    const dbf::Table table = dbf::Table::open(path);
    const dbf::Field diag = table.field("diag");
    const dbf::Field tipo = table.field("tipo");
    table.scan([&](const dbf::Row& row) {
      const std::string code(dbf::trim(row.text(diag)));
      // A category row is stored under its three characters without the star, the form tipo()
      // looks up. try_emplace keeps the first row when a code or category is repeated, and rows
      // with a blank diag are skipped.
      if (code.size() == 4 && code[3] == '*')
        classes.categories_.try_emplace(code.substr(0, 3), row.integer(tipo));
      else if (!code.empty())
        classes.codes_.try_emplace(code, row.integer(tipo));
    });
  } catch (const std::exception& e) {
    throw std::runtime_error(fmt::format("No se puede leer la tabla de clases de diagnóstico {}: {}",
                                         path.string(), ui::shown_text(e)));
  }
  return classes;
}

// With E10* at class 2 and E109 at class 1, E109 gives 1 and E101 gives 2. A code shorter than
// three characters can match only a whole-code row.
std::optional<int64_t> DiagnosisClasses::tipo(std::string_view code) const {
  code = dbf::trim(code);
  if (const auto it = codes_.find(std::string(code)); it != codes_.end()) return it->second;
  if (code.size() >= 3)
    if (const auto it = categories_.find(std::string(code.substr(0, 3))); it != categories_.end()) return it->second;
  return std::nullopt;
}

// Each worker gets its own zeroed array of 406 rows, two per group, by the number of columns.
MorbidityTally::MorbidityTally(const DiagnosisClasses& classes, size_t columns, size_t workers)
    : classes_(classes), columns_(columns), counts_(workers, std::vector<int64_t>(2 * kMorbidityGroups * columns, 0)) {}

// Slots are counted one by one, so two slots of a record in the same group add 2. There is no
// locking: a worker number must belong to one thread at a time. The column must not exceed
// columns_, or the index would run into the next row.
void MorbidityTally::count(size_t worker, const RecordItems& record, size_t column) {
  if (column == 0) return;
  const char sex = record.sexo();
  if (sex != 'M' && sex != 'F') return;
  std::vector<int64_t>& counts = counts_[worker];
  for (size_t k = 1; k <= kSlots; ++k) {
    const std::string_view item = record.item(k);
    const std::optional<size_t> group = morbidity_group(item);
    if (!group) continue;
    const std::optional<int64_t> tipo = classes_.tipo(item.substr(1, kCodeLength));
    if (!tipo || *tipo != kCountedClass) continue;
    // Group 3 gives row 5 for males and row 6 for females. With 10 columns, a female in column 4
    // lands at (6 - 1) * 10 + 3 = 53.
    const size_t row = 2 * *group - (sex == 'M' ? 1 : 0);
    ++counts[(row - 1) * columns_ + (column - 1)];
  }
}

// Reads the workers' arrays without locking, so it must not run while count() is still adding.
int64_t MorbidityTally::total(size_t row, size_t column) const {
  int64_t sum = 0;
  for (const std::vector<int64_t>& counts : counts_) sum += counts[(row - 1) * columns_ + (column - 1)];
  return sum;
}

}  // namespace vok::talvero::life_stages
