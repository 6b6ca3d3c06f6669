#include "platform/compute/Library.h"

#include <dlfcn.h>

#include <system_error>

namespace tempello::compute {

namespace {

std::string lastLoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown loader error";
}

void setError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

Library::Library(std::shared_ptr<const void> module, const TempelloKernelTable* table)
    : module_(std::move(module)), table_(table) {}

std::shared_ptr<Library> Library::load(const std::filesystem::path& file, std::string* error) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) {
    setError(error, "no kernel library at " + file.string());
    return nullptr;
  }
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    setError(error, file.string() + " is not a kernel library: " + lastLoaderError());
    return nullptr;
  }
  std::shared_ptr<const void> module(handle, [](const void* h) { dlclose(const_cast<void*>(h)); });

  auto tableFunction = reinterpret_cast<TempelloKernelTableFunction>(dlsym(handle, TEMPELLO_KERNEL_TABLE_SYMBOL));
  if (tableFunction == nullptr) {
    setError(error, file.string() + " is not a kernel library: it has no " TEMPELLO_KERNEL_TABLE_SYMBOL);
    return nullptr;
  }
  const TempelloKernelTable* table = tableFunction();
  if (table == nullptr || table->count < 0 || (table->count > 0 && table->entries == nullptr)) {
    setError(error, file.string() + " is not a kernel library: its kernel table is empty or malformed");
    return nullptr;
  }
  if (table->abiVersion != TEMPELLO_KERNEL_ABI_VERSION) {
    setError(error, file.string() + " was built for kernel interface version " + std::to_string(table->abiVersion) +
                        ", this program uses version " + std::to_string(TEMPELLO_KERNEL_ABI_VERSION));
    return nullptr;
  }
  return std::shared_ptr<Library>(new Library(std::move(module), table));
}

std::optional<Function> Library::makeFunction(const std::string& name) const {
  for (std::int32_t i = 0; i < table_->count; ++i) {
    const TempelloKernelEntry& entry = table_->entries[i];
    if (entry.name == nullptr || entry.function == nullptr || name != entry.name) continue;
    if (entry.kind != TEMPELLO_COMPUTE_KERNEL && entry.kind != TEMPELLO_COLOR_KERNEL) continue;
    return Function{name, static_cast<TempelloKernelKind>(entry.kind), entry.function, module_};
  }
  return std::nullopt;
}

std::filesystem::path bundledResource(const std::string& name, const std::string& type) {
  std::error_code failed;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
  return executable.parent_path() / (name + "." + type);
}

}  // namespace tempello::compute
