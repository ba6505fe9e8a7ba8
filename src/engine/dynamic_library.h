#pragma once
// A shared library loaded when first needed (dlopen) rather than at start,
// for the libraries only some runs use; once loaded it stays for the
// process.
//
//   engine::DynamicLibrary lib("libcurl.so.4");
//   lib.Bind(init, "curl_easy_init");
//   if (!lib.error().empty()) ...  // not installed, or a function missing
#include <string>

namespace engine {

class DynamicLibrary {
 public:
  explicit DynamicLibrary(const char* soname);
  // Sets fn to the named function, or null (and error() says so).
  template <class F>
  void Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(Symbol(name));
  }
  // Why the library cannot be used; empty when it and every bound function were found.
  const std::string& error() const { return error_; }

 private:
  void* Symbol(const char* name);
  const char* soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine
