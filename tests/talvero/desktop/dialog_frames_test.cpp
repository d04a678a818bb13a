// The frames of the pickers, the period, import and rebuild dialogs, offscreen: always on
// top, no maximise or minimise button, a size of their own that no window manager offers to
// maximise, and room for the whole caption.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <functional>
#include <memory>

#include "platform/ui/caption_room.h"
#include "talvero/desktop/importar_dialog.h"
#include "talvero/desktop/period_dialog.h"
#include "talvero/desktop/picker_dialog.h"
#include "talvero/desktop/reindexa_dialog.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

TEST(DialogFrames, OnTopWithoutMaximiseOrMinimiseFixedAndAsWideAsTheCaption) {
  ui::keep_captions_whole(*QCoreApplication::instance());
  testing::ProgramFolder folder;
  testing::write_indexed(folder.datos() / "establec.dbf", testing::establec_fields(), {}, "cod_estab");
  files::DriveMap drives;
  const auto nothing = [](std::string_view, const std::function<void()>&) {};
  const struct {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
  } dialogs[] = {
      {"picker", [&] { return std::make_unique<PickerDialog>(folder.session.state, Picker::hestable); }},
      {"period", [&] { return std::make_unique<PeriodDialog>(folder.session.state.settings, folder.ui, 2024); }},
      {"import", [&] { return std::make_unique<ImportarDialog>(folder.session, nothing); }},
      {"rebuild", [&] { return std::make_unique<ReindexaDialog>(folder.session.state.settings, drives, [] {}); }},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    const std::unique_ptr<QDialog> dialog = d.make();
    dialog->show();
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    QFont bold = dialog->font();
    bold.setBold(true);
    EXPECT_GE(dialog->width(), QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + ui::kTitleBarRoom);
  }
}

}  // namespace
}  // namespace vok::talvero
