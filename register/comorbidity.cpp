#include "register/comorbidity.h"

#include <array>

namespace vok::reg {
namespace {

// Entries compared on the code's first characters, as many as the entry has.
constexpr std::array<std::string_view, 115> kPrefixEntries = {
    // three characters: tuberculosis, HIV, obesity, hypertension, ...
    "A15", "A16", "A17", "A18", "A19", "B20", "B21", "B22", "B23", "B24", "K50", "E66", "I10", "L93", "O11", "O24",
    // two characters: cancers, mental and nervous disorders, heart and lung disease
    "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "F0", "F2", "G1", "G2", "I2", "I3", "I4", "I6", "J6",
    // three characters: diabetes, endocrine and nutritional disorders
    "E10", "E11", "E12", "E13", "E14", "E15", "E16", "E20", "E21", "E22", "E25", "E26", "E27", "E31", "E32", "E50",
    // three characters: neurological disease
    "F79", "G30", "G31", "G32", "G35", "G40", "G80", "G81", "G82", "G91",
    // three characters: heart disease
    "I05", "I06", "I07", "I08", "I09", "I11", "I12", "I13", "I15", "I50", "I51", "I52",
    // three characters: chronic lung disease and asthma
    "J18", "J41", "J42", "J43", "J44", "J45", "J46", "J47", "J70", "J80", "J81", "J82", "J83", "J84",
    // four characters
    "K769", "K750", "M353", "Q858", "Q984", "I694",
    // three characters: liver failure, rheumatic and connective tissue disease
    "K72", "M05", "M06", "M30", "M31", "M32", "M33", "M34", "M35", "M36", "M45",
    // three characters: kidney disease, chromosomal disorders
    "N00", "N03", "N04", "N18", "N19", "N25", "N26", "N27", "N28", "Q90", "Q96",
};

// Entries listed as whole codes: nutritional anaemias and malnutrition.
constexpr std::array<std::string_view, 18> kWholeCodeEntries = {
    "D508", "D509", "D510", "D511", "E40X", "E41X0", "E41X1", "E41X2", "E41X3",
    "E42X", "E43X", "E440", "E441", "E449", "E45X0", "E45X1", "E45X2", "E46X",
};

constexpr std::string_view kPlaceholderEntry = "9999";
constexpr std::string_view kLeftOutOfNineLists = "E50";

bool blank_after(std::string_view codigo, size_t from) {
  for (size_t i = from; i < codigo.size(); ++i)
    if (codigo[i] != ' ') return false;
  return true;
}

bool matches_whole_code(std::string_view codigo, std::string_view entry, WholeCodeMatch match) {
  if (!codigo.starts_with(entry)) return false;
  return match == WholeCodeMatch::Prefix || blank_after(codigo, entry.size());
}

}  // namespace

bool is_comorbidity_code(std::string_view codigo, const ComorbidityLists& lists) {
  for (const std::string_view entry : kPrefixEntries)
    if (codigo.starts_with(entry) && !(lists.nine_lists && entry == kLeftOutOfNineLists)) return true;
  if (lists.nine_lists) return false;
  for (const std::string_view entry : kWholeCodeEntries)
    if (matches_whole_code(codigo, entry, lists.whole_codes)) return true;
  return lists.with_9999 && matches_whole_code(codigo, kPlaceholderEntry, lists.whole_codes);
}

bool comorbidity_flag(const CodedItems& items, ComorbidityFlag flag) {
  const bool nine = flag == ComorbidityFlag::NineLists;
  const ComorbidityLists lists{WholeCodeMatch::WholeCode, flag == ComorbidityFlag::Eleven, nine};
  for (size_t k = 1; k <= kSlots; ++k) {
    const char type = items.item(k)[0];
    if ((type == 'R' || (nine && type == 'D')) && is_comorbidity_code(items.code(k), lists)) return true;
  }
  return false;
}

}  // namespace vok::reg
