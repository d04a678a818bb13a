// The catalog-rebuild dialog offscreen: its look, the folder button, "Iniciar" and "Salir".

#include "talvero/desktop/reindexa_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "talvero/desktop/qt_frontend.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

struct DialogFixture {
  DialogFixture() { drives.map('C', tmp / "C"); }
  QLineEdit* txtRuta() { return dialog.findChild<QLineEdit*>("txtRuta"); }
  QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(name); }

  fixtures::TempFolder tmp;
  files::DriveMap drives;
  Settings settings;  // _vmpathvokdat "C:\\VOK\\VOKV4\\VOKDAT\\"
  int runs = 0;
  bool buttons_hidden_while_running = false;
  ReindexaDialog dialog{settings, drives, [this] {
                          ++runs;
                          buttons_hidden_while_running = button("cmdRuta")->isHidden() &&
                                                         button("cmdIniciar")->isHidden() &&
                                                         button("cmdCancelar")->isHidden();
                        }};
};

TEST(ReindexaDialog, ShowsTheRegisterFolderOnTopWithoutMinimiseOrMaximise) {
  DialogFixture f;
  f.dialog.show();
  EXPECT_EQ(f.dialog.windowTitle(), "Reindexar Tablas del VOK");
  EXPECT_FALSE(f.dialog.isModal());
  EXPECT_TRUE(f.dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  // The mask joins both hints, so the check fails if either button is present.
  EXPECT_FALSE(f.dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(f.txtRuta()->text(), "C:\\VOK\\VOKV4\\VOKDAT\\");
  EXPECT_TRUE(f.txtRuta()->isReadOnly());
  EXPECT_EQ(f.button("cmdRuta")->text(), "...");
  EXPECT_EQ(f.button("cmdIniciar")->text(), "Iniciar");
  EXPECT_EQ(f.button("cmdCancelar")->text(), "Salir");
}

TEST(ReindexaDialog, TheFolderButtonStartsAtTheMappedFolderAndStoresTheChoice) {
  DialogFixture f;
  QString started_at;
  QString answer;
  // The chooser captures both strings by reference, so each pass changes the answer without
  // installing it again.
  f.dialog.set_folder_chooser([&](QWidget*, const QString& start) {
    started_at = start;
    return answer;
  });
  // The cases build on each other in one dialog. The first folder lies under the mapped C and is
  // stored in Windows form; "elsewhere" lies beside C, so its host path is kept with a closing
  // slash.
  const struct {
    QString chosen;
    std::string setting;
  } cases[] = {
      {QString::fromStdString((f.tmp / "C" / "Registro" / "VOKDAT").string()), "C:\\Registro\\VOKDAT\\"},
      {QString::fromStdString((f.tmp / "elsewhere").string()), (f.tmp / "elsewhere").string() + "/"},
      {QString(), (f.tmp / "elsewhere").string() + "/"},  // cancelled: nothing changes
  };
  for (const auto& c : cases) {
    answer = c.chosen;
    f.button("cmdRuta")->click();
    EXPECT_EQ(f.settings._vmpathvokdat, c.setting);
    EXPECT_EQ(f.txtRuta()->text().toStdString(), c.setting);
  }
  // The last opening was the cancelled one, so it started at the folder stored by the second case.
  EXPECT_EQ(started_at.toStdString(), (f.tmp / "elsewhere").string() + "/");
}

TEST(ReindexaDialog, IniciarHidesTheButtonsRunsTheRebuildAndCloses) {
  DialogFixture f;
  // A dialog that was never shown is already invisible, which would make the closing check below
  // pass for nothing.
  f.dialog.show();
  f.button("cmdIniciar")->click();
  EXPECT_EQ(f.runs, 1);
  EXPECT_TRUE(f.buttons_hidden_while_running);
  EXPECT_FALSE(f.dialog.isVisible());
}

TEST(ReindexaDialog, SalirAndEscapeCloseWithoutRebuilding) {
  for (const bool escape : {false, true}) {
    DialogFixture f;
    f.dialog.show();
    if (escape)
      QTest::keyClick(&f.dialog, Qt::Key_Escape);
    else
      f.button("cmdCancelar")->click();
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.runs, 0);
  }
}

// The frontend opens the dialog without waiting for it; "Iniciar" runs the rebuild.
TEST(QtFrontend, OpensTheRebuildDialogWhoseIniciarRunsReindexvok) {
  fixtures::TempFolder tmp;
  fixtures::RecordingUi user;
  Session session(user, files::DriveMap());
  // This folder is never created, so the rebuild stops at its first complaint. That status is
  // enough to show that "Iniciar" reached it, with no tables needed.
  session.state.settings._vmpathvokdat = (tmp / "sin registro").string() + "/";
  ui::ApplicationWindow window(window_options({"talvero", 800, 614, {}, tmp / "VOK.ICO"}));
  QtFrontend frontend(window, session, tmp / "acerca de.png");

  frontend.open_catalog_rebuild();
  // The dialog is looked up among the window's children, so it must be parented there. The pointer
  // is used again after the click, so closing must not destroy the dialog at once.
  auto* dialog = window.findChild<ReindexaDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  dialog->findChild<QPushButton*>("cmdIniciar")->click();
  EXPECT_EQ(user.statuses, std::vector<std::string>{"No existe la carpeta " + session.state.settings._vmpathvokdat});
  EXPECT_FALSE(dialog->isVisible());
}

TEST(RegisterFolderSetting, WindowsFormInsideAMappedDriveElseTheHostPath) {
  files::DriveMap drives;
  drives.map('C', "/srv/vok/C");
  drives.map('D', "/srv/vok/C/usb/");
  // The drives overlap on purpose: D lies inside C, so "usb/datos" fits both and must take D.
  // "/srv/vok/Carpeta" shares the leading text of "/srv/vok/C" but is another folder, so matching
  // goes by whole path parts. The last case needs ".." resolved before a drive is looked for.
  const struct {
    const char* chosen;
    const char* setting;
  } cases[] = {
      {"/srv/vok/C/VOK/VOKV4/VOKDAT", "C:\\VOK\\VOKV4\\VOKDAT\\"},
      {"/srv/vok/C/VOK/", "C:\\VOK\\"},
      {"/srv/vok/C", "C:\\"},
      {"/srv/vok/C/usb/datos", "D:\\datos\\"},  // the deepest drive
      {"/srv/vok/Carpeta", "/srv/vok/Carpeta/"},
      {"/srv/other/../vok/C/x", "C:\\x\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(register_folder_setting(drives, c.chosen), c.setting) << c.chosen;
}

}  // namespace
}  // namespace vok::talvero
