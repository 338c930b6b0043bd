#pragma once
// Shared libraries opened at run time. The GPU library is loaded this way so
// that modes which draw nothing start on machines that do not have it.
#include <string>
#include <utility>

#include "base/result.h"

namespace orvessa::platform {

// An opened shared library, closed when dropped.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  DynamicLibrary& operator=(DynamicLibrary&& o) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Opens `name`: a path when it holds a slash, else a file name looked up on
  // the system library path (never the current folder). All symbols are bound
  // at once, so a library that cannot work fails here and not at a later call.
  // The failure text is the file name and the system's reason, such as
  // "libx.so: cannot open shared object file: No such file or directory".
  static Result<DynamicLibrary> open(const std::string& name);

  // The address of an exported symbol; nullptr when there is none.
  void* symbol(const char* name) const;

  bool is_open() const { return handle_ != nullptr; }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void close();
  void* handle_ = nullptr;
};

}  // namespace orvessa::platform
