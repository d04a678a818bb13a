/*
 * Checks that speak_spanish gives Qt's own standard buttons Spanish names, and skips where Qt's
 * translation file is absent.
 */
#include "platform/ui/spanish_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>

namespace vok::ui {
namespace {

TEST(SpanishDialogs, TheToolkitsStandardButtonsSpeakSpanish) {
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_es.qm"))
    GTEST_SKIP() << "the toolkit's Spanish translation is not installed";
  ASSERT_TRUE(speak_spanish(*QCoreApplication::instance()));
  // Built only after speak_spanish, so that the buttons take their texts with the translation
  // already in place.
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), "Abrir");
}

}  // namespace
}  // namespace vok::ui
