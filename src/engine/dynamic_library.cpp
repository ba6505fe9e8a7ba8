#include "engine/dynamic_library.h"

#include <dlfcn.h>

namespace engine {

DynamicLibrary::DynamicLibrary(const char* soname) : soname_(soname) {
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = std::string(soname) + " cannot be loaded (" + (e ? e : "not found") + ")";
  }
}

void* DynamicLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  void* p = dlsym(handle_, name);
  if (!p && error_.empty()) error_ = std::string(soname_) + " lacks " + name;
  return p;
}

}  // namespace engine
