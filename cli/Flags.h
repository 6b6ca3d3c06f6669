#pragma once

#include "cli/Usage.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tempello::cli {

// Sets one flag's value on the options; returns what is wrong with the value.
template <typename Options>
using FlagSetter = std::function<std::optional<std::string>(Options&, const std::string&)>;

// Flags that take no value.
template <typename Options>
using Switches = std::map<std::string, std::function<void(Options&)>>;

// Every flag of a parser's tables, in order: those with a value, then the switches.
template <typename Options>
std::vector<std::string> flagNames(const std::map<std::string, FlagSetter<Options>>& setters,
                                   const Switches<Options>& switches = {}) {
  std::vector<std::string> names;
  for (const auto& entry : setters) names.push_back(entry.first);
  for (const auto& entry : switches) names.push_back(entry.first);
  return names;
}

// Applies flags given as "--flag value" or "--flag=value" to `options`, in
// order; `switches` take no value. Returns the first thing that is wrong.
template <typename Options>
std::optional<std::string> applyFlags(const std::vector<std::string>& arguments,
                                      const std::map<std::string, FlagSetter<Options>>& setters, Options& options,
                                      const Switches<Options>& switches = {}) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string flag = arguments[i];
    if (const auto found = switches.find(flag); found != switches.end()) {
      found->second(options);
      continue;
    }
    std::optional<std::string> value;
    if (const auto equals = flag.find('='); equals != std::string::npos) {
      value = flag.substr(equals + 1);
      flag.resize(equals);
    }
    if (switches.contains(flag)) return flag + " takes no value";
    const auto setter = setters.find(flag);
    if (setter == setters.end()) return unknownOption(arguments[i], flagNames(setters, switches));
    if (!value) {
      if (i + 1 >= arguments.size()) return flag + " needs a value";
      value = arguments[++i];
    }
    if (auto error = setter->second(options, *value)) return error;
  }
  return std::nullopt;
}

}  // namespace tempello::cli
