#pragma once
// The commands the menu can run, by name: a command is a callable given the argument text
// its bar carries (a report code, a scope level; empty for most). A menu entry is enabled
// exactly when its command is registered, so a module that is not built yet stands in the
// menu disabled. The headless driver runs commands through the same registry.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vok::talvero::menu {

class CommandRegistry {
 public:
  using Work = std::function<void(std::string_view argument)>;
  using PlainWork = std::function<void()>;
  // Whether a command runs on the argument text given: the headless driver refuses the
  // others before anything is run, since the menu never gives them.
  using Takes = std::function<bool(std::string_view argument)>;

  CommandRegistry() = default;
  CommandRegistry(const CommandRegistry&) = delete;
  CommandRegistry& operator=(const CommandRegistry&) = delete;

  // Registers `work` under `name`; it is run with the bar's argument text, any text, or
  // only those `takes` accepts.
  // REQUIRES: `name` not registered yet and `work` not empty (std::logic_error otherwise).
  void add(std::string_view name, Work work);
  void add(std::string_view name, Work work, Takes takes);
  // Registers a command that takes no argument; run() refuses a non-empty one.
  void add(std::string_view name, PlainWork work);

  bool contains(std::string_view name) const;
  // Whether the command `name`, registered, runs on `argument`.
  bool takes(std::string_view name, std::string_view argument) const;

  // Runs the command `name` with `argument`; whatever the command throws passes through.
  // Throws std::invalid_argument naming the command when none is registered under `name`,
  // or when a command without argument is given one.
  void run(std::string_view name, std::string_view argument = {}) const;

 private:
  struct Command {
    Work work;
    Takes takes;  // empty: any argument
  };
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace vok::talvero::menu
