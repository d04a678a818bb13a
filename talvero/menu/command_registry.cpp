/*
 * Keeps the commands by name, each with its work and an optional test of its argument. Every add()
 * ends in the overload with a test, which refuses empty work and a repeated name; contains() and
 * takes() answer without running anything, and run() calls the work.
 */
#include "talvero/menu/command_registry.h"

#include <stdexcept>
#include <utility>

namespace vok::talvero::menu {

// An empty test makes takes() accept any argument.
void CommandRegistry::add(std::string_view name, Work work) { add(name, std::move(work), Takes()); }

void CommandRegistry::add(std::string_view name, Work work, Takes takes) {
  if (!work) throw std::logic_error("the command " + std::string(name) + " has no work");
  if (!commands_.emplace(std::string(name), Command{std::move(work), std::move(takes)}).second)
    throw std::logic_error("the command " + std::string(name) + " is registered twice");
}

void CommandRegistry::add(std::string_view name, PlainWork work) {
  // Has to be checked here: the lambda built below is never empty, so the other add() could not
  // notice missing work.
  if (!work) throw std::logic_error("the command " + std::string(name) + " has no work");
  add(
      name,
      [command = std::string(name), work = std::move(work)](std::string_view argument) {
        // run() does not ask takes() first, so the work itself must refuse an argument.
        if (!argument.empty())
          throw std::invalid_argument("the command " + command + " takes no argument, not \"" + std::string(argument) +
                                      "\"");
        work();
      },
      [](std::string_view argument) { return argument.empty(); });
}

bool CommandRegistry::contains(std::string_view name) const { return commands_.find(name) != commands_.end(); }

bool CommandRegistry::takes(std::string_view name, std::string_view argument) const {
  const auto it = commands_.find(name);
  return it != commands_.end() && (!it->second.takes || it->second.takes(argument));
}

void CommandRegistry::run(std::string_view name, std::string_view argument) const {
  const auto it = commands_.find(name);
  if (it == commands_.end()) throw std::invalid_argument("the command " + std::string(name) + " does not exist");
  it->second.work(argument);
}

}  // namespace vok::talvero::menu
