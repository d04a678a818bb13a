/*
 * Installs Qt's Spanish base translation in the application.
 */
#include "platform/ui/spanish_dialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vok::ui {

bool speak_spanish(QCoreApplication& app) {
  // The application owns the translator, which must live on because installing it makes no copy.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace vok::ui
