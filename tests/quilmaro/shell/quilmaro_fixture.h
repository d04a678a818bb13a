#pragma once
// A quilmaro run on a register of its own: drive C of a fresh temporary folder holds the
// root C:\vok_ and the register's folder C:\VOK\VOKV4\VOKDAT, the desktop is a recorder.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/drive_map.h"
#include "quilmaro/shell/environment.h"
#include "quilmaro/shell/principal.h"
#include "quilmaro/shell/program.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::quilmaro::testing {

class RecordingDesktop final : public Frontend {
 public:
  void build_menu() override { ++menus; }
  std::optional<std::string> choose_folder(std::string_view) override { return chosen; }
  void open_cobertura() override { ++coberturas; }
  void hide_application_window() override {}
  void open_principal() override { ++opened; }
  void set_shutdown_hook(std::function<void()> h) override { hook = std::move(h); }
  void run_event_loop() override {
    if (in_loop) in_loop();
  }
  void end_event_loop() override { ++ended; }

  int menus = 0, opened = 0, ended = 0, coberturas = 0;
  std::optional<std::string> chosen;  // what the folder dialog answers
  std::function<void()> in_loop;      // what the user does while the loop runs
  std::function<void()> hook;
};

class QuilmaroTest : public ::testing::Test {
 protected:
  QuilmaroTest() : session(ui, drives_for(dir)) {}

  static files::DriveMap drives_for(const fixtures::TempFolder& dir) {
    files::DriveMap d;
    d.map('C', dir.path());
    return d;
  }

  std::filesystem::path base() const { return dir / "VOK/VOKV4/VOKDAT"; }
  std::filesystem::path root() const { return dir / "vok_"; }
  std::filesystem::path establecimientos() const { return root() / "Tablas Establecimientos"; }

  // Two DISAs with one Red, one Microred and establishments each; one establishment whose
  // Microred is missing; renaes knows 6208 only.
  void write_catalogs() {
    std::filesystem::create_directories(base());
    lay_out_root(root());
    fixtures::write_catalog(base(), "disa", {"34|LIMA CIUDAD", "07|CALLAO"});
    fixtures::write_catalog(base(), "red", {"34|01|RED LIMA", "07|01|RED CALLAO"});
    fixtures::write_catalog(base(), "microred", {"34|01|01|MR LIMA", "07|01|01|MR CALLAO"});
    fixtures::write_catalog(base(), "establec",
                            {"000006208|PS LIMA|34|01|01", "000000101|PS CALLAO|07|01|01",
                             "000000999|SIN MICRORED|34|01|09"});
    fixtures::write_catalog(base(), "tabdiag", {"A000  |COLERA|1|A00|A|0"});
    fixtures::write_catalog(establecimientos(), "renaes", {"6208|PS LIMA|34|||||||||2|1|I-1"});
  }

  void open() {
    opening_sequence(session, desktop, {std::string(kRutamatriz), std::string(kRutabase)},
                     [](std::string_view, const std::function<void()>& work) { work(); });
  }

  fixtures::TempFolder dir;
  fixtures::RecordingUi ui;
  Session session;
  RecordingDesktop desktop;
};

// A run whose opening sequence has run over the catalogs of write_catalogs().
class OpenedQuilmaroTest : public QuilmaroTest {
 protected:
  void SetUp() override {
    write_catalogs();
    open();
  }
};

}  // namespace vok::quilmaro::testing
