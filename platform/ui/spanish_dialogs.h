#pragma once
// The toolkit's own windows (folder dialogs, standard buttons) in the programs' language.

class QCoreApplication;

namespace vok::ui {

// Loads the toolkit's Spanish translation into `app`, from where the toolkit keeps its
// translations. False when it is not installed there: the toolkit then speaks English,
// and the programs' own boxes still name their buttons in Spanish.
bool speak_spanish(QCoreApplication& app);

}  // namespace vok::ui
