#pragma once
// The eye-condition codes: the eye diagnoses H00 to H59 and the procedures of eye care. A
// record that holds one in any slot is an eye-care record, for the eye-health report and
// for quilmaro's eye-health check alike.

#include <string_view>

namespace vok::reg {

// True when the slot code `code` (as stored, blank-padded) begins with "H0" to "H5" or its
// first five characters are one of the 28 eye-care procedure codes. The slot's type and
// lab play no part.
bool is_eye_care_code(std::string_view code);

}  // namespace vok::reg
