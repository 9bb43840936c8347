/*
 * Opens a list of shared libraries at run time and looks symbols up across them in list order,
 * keeping only the first error.
 */
#include "platform/core/opened_library.h"

#include <dlfcn.h>

namespace k9 {

OpenedLibrary::OpenedLibrary(std::string_view what, std::span<const char* const> files) : what_(what) {
  for (const char* file : files) {
    void* h = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = dlerror();
      error_ = what_ + " cannot be loaded (" + (why ? why : file) + ")";
      return;
    }
    handles_.push_back(h);
  }
}

void* OpenedLibrary::Find(const char* symbol) {
  for (void* h : handles_)
    if (void* f = dlsym(h, symbol)) return f;
  // An earlier load error or miss is kept, so ok() stays false from then on.
  if (error_.empty()) error_ = what_ + " has no " + symbol;
  return nullptr;
}

}  // namespace k9
