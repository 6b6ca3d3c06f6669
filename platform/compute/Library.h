#pragma once

#include "platform/compute/KernelAbi.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tempello::compute {

// A kernel found by name in a library.
struct Function {
  std::string name;
  TempelloKernelKind kind;
  void (*entry)(void);
  std::shared_ptr<const void> module;  // keeps the library loaded
};

// A kernel library: a shared module loaded from a file (HVLib.so, default.so
// beside the executable). Loading checks the ABI version.
class Library {
 public:
  // The library, or none with the reason in `error` (missing file, not a
  // kernel library, another ABI version).
  static std::shared_ptr<Library> load(const std::filesystem::path& file, std::string* error);

  // The kernel of that name, or none.
  std::optional<Function> makeFunction(const std::string& name) const;

 private:
  explicit Library(std::shared_ptr<const void> module, const TempelloKernelTable* table);
  std::shared_ptr<const void> module_;
  const TempelloKernelTable* table_;
};

// Where a resource shipped with the program lives: beside the executable,
// "<folder of /proc/self/exe>/<name>.<type>".
std::filesystem::path bundledResource(const std::string& name, const std::string& type);

}  // namespace tempello::compute
