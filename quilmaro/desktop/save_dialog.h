#pragma once
// The platform's save dialog of the exports on Qt: a file dialog in save mode that names
// table files, proposes a file and asks before the user chooses one that exists.

#include <QString>

#include "platform/files/drive_map.h"
#include "quilmaro/results/exportar.h"

class QWidget;

namespace vok::quilmaro {

// The file filter of a file type of the save dialog: "DBF" gives "DBF (*.dbf)".
QString save_filter(std::string_view type);

// A SaveDialog over QFileDialog, modal to `parent`, with the prompt as its caption and the
// type's filter; a name typed without an extension takes the type's, before the dialog asks
// about an existing file. The proposed file (Windows form) is mapped through `drives`; one
// on a drive that is not mapped proposes its name only. The chosen file is given in Windows
// form when it lies on a mapped drive, else as its host path. `drives` must outlive it.
SaveDialog qt_save_dialog(QWidget* parent, const files::DriveMap& drives);

}  // namespace vok::quilmaro
