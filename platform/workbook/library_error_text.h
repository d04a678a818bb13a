#pragma once
// The user's texts for the errors of the workbook libraries, whose own texts are English.

#include <xlsxwriter.h>
#include <zip.h>

#include <string>

namespace vok::workbook {

// What went wrong in the workbook writer; a failed system call is told by `system_errno`
// when it is not 0.
std::string xlsx_error_text(lxw_error err, int system_errno = 0);

// What went wrong in the zip reader: the system's reason when a system call failed, else
// what is wrong with the archive.
std::string zip_error_text(zip_error_t* error);
std::string zip_error_text(int zip_code);

}  // namespace vok::workbook
