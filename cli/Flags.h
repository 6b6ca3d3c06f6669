#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tempello::cli {

// Sets one flag's value on the options; returns what is wrong with the value.
template <typename Options>
using FlagSetter = std::function<std::optional<std::string>(Options&, const std::string&)>;

// Applies flags given as "--flag value" or "--flag=value" to `options`, in
// order; `switches` take no value. Returns the first thing that is wrong.
template <typename Options>
std::optional<std::string> applyFlags(const std::vector<std::string>& arguments,
                                      const std::map<std::string, FlagSetter<Options>>& setters, Options& options,
                                      const std::map<std::string, std::function<void(Options&)>>& switches = {}) {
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
    const auto setter = setters.find(flag);
    if (setter == setters.end()) return "unknown option '" + arguments[i] + "'";
    if (!value) {
      if (i + 1 >= arguments.size()) return flag + " needs a value";
      value = arguments[++i];
    }
    if (auto error = setter->second(options, *value)) return error;
  }
  return std::nullopt;
}

}  // namespace tempello::cli
