#pragma once
// Stand-ins for the desktop and the scope and filter layer: each call is written to one
// shared log, so a test sees the whole start order. The event loop runs queued events.

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "register/launcher.h"
#include "talvero/filters/show_procedures.h"
#include "talvero/shell/frontend.h"

namespace vok::talvero::testing {

using CallLog = std::vector<std::string>;

class RecordingFrontend : public Frontend {
 public:
  explicit RecordingFrontend(CallLog& log) : log_(log) {}

  void hide_application_window() override { log_.push_back("hide_application_window"); }
  void show_acerca() override { log_.push_back("show_acerca"); }
  void build_menu() override { log_.push_back("build_menu"); }
  void open_main_window() override { log_.push_back("open_main_window"); }
  void show_application_window(const ApplicationWindowLook& l) override {
    log_.push_back("show_application_window");
    look = l;
  }
  void set_shutdown_hook(std::function<void()> h) override {
    log_.push_back(h ? "set_shutdown_hook" : "remove_shutdown_hook");
    hook = std::move(h);
  }
  void open_catalog_rebuild() override { log_.push_back("open_catalog_rebuild"); }
  // Runs the queued events in order until one of them ends the loop.
  void run_event_loop() override {
    log_.push_back("run_event_loop");
    ended_ = false;
    while (!ended_) {
      if (events.empty()) throw std::logic_error("the event loop ran out of events without being ended");
      const std::function<void()> event = std::move(events.front());
      events.pop_front();
      event();
    }
  }
  void end_event_loop() override {
    log_.push_back("end_event_loop");
    ended_ = true;
  }

  // The user closes the application window.
  void close_application_window() {
    const std::function<void()> h = hook;
    if (h) {
      h();
    } else {
      end_event_loop();
    }
  }

  std::optional<ApplicationWindowLook> look;
  std::function<void()> hook;
  std::deque<std::function<void()>> events;  // what the user does while the loop runs

 private:
  CallLog& log_;
  bool ended_ = false;
};

class RecordingShows : public ShowProcedures {
 public:
  explicit RecordingShows(CallLog& log) : log_(log) {}

  void p_AmbitoEESS1() override { log("p_AmbitoEESS1"); }
  void p_Ambito1() override { log("p_Ambito1"); }
  void p_Servicio1() override { log("p_Servicio1"); }
  void p_Periodo1() override { log("p_Periodo1"); }
  void p_Edad1() override { log("p_Edad1"); }
  void p_Personal1() override { log("p_Personal1"); }
  void p_GrupoProfesional1() override { log("p_GrupoProfesional1"); }
  void p_GrupoMedicos() override { log("p_GrupoMedicos"); }
  void p_GrupoProfesional2() override { log("p_GrupoProfesional2"); }
  void p_Financiador1() override { log("p_Financiador1"); }
  void p_GrupoEtnico1() override { log("p_GrupoEtnico1"); }
  void p_Etnia1() override { log("p_Etnia1"); }
  void p_GrupoEtnico2() override { log("p_GrupoEtnico2"); }

  std::string fail_in;  // the procedure that throws, as a damaged catalog would

 private:
  void log(const std::string& name) {
    log_.push_back(name);
    if (name == fail_in) throw std::runtime_error("catalog damaged in " + name);
  }
  CallLog& log_;
};

class RecordingStarter : public files::ProcessStarter {
 public:
  bool start_detached(const std::vector<std::string>& argv, const std::filesystem::path&) override {
    starts.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> starts;
};

}  // namespace vok::talvero::testing
