#pragma once
// The comorbidity code lists: the chronic and risk conditions (tuberculosis, HIV, cancers,
// diabetes, heart, lung, liver, kidney and neurological disease, anaemias, malnutrition,
// chromosomal disorders) that make a vaccination a risk-group dose. Eleven lists, nine compared
// on the code's first two to four characters, two (the anaemia and malnutrition codes)
// listed whole.

#include <string_view>

#include "register/care_record.h"

namespace vok::reg {

// How the two whole-code lists (D508 ... E46X) are compared with a slot's code.
enum class WholeCodeMatch {
  Prefix,     // the code begins with the entry: D5081 matches D508
  WholeCode,  // the code is the entry followed by blanks only: D5081 does not match D508
};

struct ComorbidityLists {
  WholeCodeMatch whole_codes = WholeCodeMatch::Prefix;
  bool with_9999 = false;  // the placeholder entry 9999 among the whole codes
  // The nine prefix lists alone: no whole-code list, and E50 left out of the diabetes and
  // endocrine list.
  bool nine_lists = false;
};

// True when `codigo` (a slot's code, left-aligned and blank-padded) is on one of the lists.
// Upper and lower case are distinct; the slot's type is the caller's to test.
bool is_comorbidity_code(std::string_view codigo, const ComorbidityLists& lists = {});

// The comorbidity flag of the immunization reports (lcomorb "T"), in its three forms.
enum class ComorbidityFlag {
  Eleven,             // type "R" slots; the whole codes compared whole, 9999 among them
  ElevenWithout9999,  // the same without the entry 9999
  NineLists,          // type "R" or "D" slots; the nine prefix lists, E50 left out
};

// True when a slot of `items` whose type takes part in `flag` holds a listed code.
bool comorbidity_flag(const CodedItems& items, ComorbidityFlag flag);

}  // namespace vok::reg
