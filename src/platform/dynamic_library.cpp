/*
 * Owns one dlopen handle: open() obtains it, symbol() looks names up in it, and close(), run by
 * the destructor and by move assignment, gives it back. Addresses got from symbol() must not be
 * used after that.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace orvessa::platform {

DynamicLibrary::~DynamicLibrary() { close(); }

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& o) noexcept {
  if (this != &o) {
    close();
    handle_ = std::exchange(o.handle_, nullptr);
  }
  return *this;
}

void DynamicLibrary::close() {
  if (handle_) ::dlclose(std::exchange(handle_, nullptr));
}

Result<DynamicLibrary> DynamicLibrary::open(const std::string& name) {
  ::dlerror();
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    std::string reason = error ? error : "the system gave no reason";
    // The system's text names the file in most cases, not in all.
    if (reason.find(name) == std::string::npos) reason = fmt::format("{}: {}", name, reason);
    return fail(std::move(reason));
  }
  return DynamicLibrary(handle);
}

void* DynamicLibrary::symbol(const char* name) const {
  // To glibc's dlsym a null handle means RTLD_DEFAULT, a search through the whole process, so an
  // unopened library has to answer here.
  if (!handle_) return nullptr;
  return ::dlsym(handle_, name);
}

}  // namespace orvessa::platform
