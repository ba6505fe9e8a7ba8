#pragma once
// A shared library loaded when first needed (dlopen) rather than at start,
// for the libraries only some runs use; once loaded it stays for the
// process.
//
//   engine::DynamicLibrary lib("libcurl.so.4");
//   lib.Bind(init, "curl_easy_init");
//   if (!lib.error().empty()) ...  // not installed, or a function missing
//
// A table of a library's functions is declared from one list of
// (member, C function) pairs, and loaded with Load:
//
//   #define CURL_FUNCTIONS(F) F(easy_init, curl_easy_init) F(easy_cleanup, curl_easy_cleanup)
//   struct Curl {
//     CURL_FUNCTIONS(PASTIME_DL_MEMBER)
//     std::string error;  // why it cannot be used; empty when it can
//   };
//   Curl c = engine::DynamicLibrary::Load<Curl>("libcurl.so.4", [](auto& lib, Curl& t) {
//     CURL_FUNCTIONS(PASTIME_DL_BIND)
//   });
#include <string>

#define PASTIME_DL_MEMBER(member, fn) decltype(&fn) member = nullptr;
#define PASTIME_DL_BIND(member, fn) lib.Bind(t.member, #fn);
// The whole table with the process's one copy, loaded on the first Get():
//   PASTIME_DL_TABLE(Mixer, "libSDL2_mixer-2.0.so.0", MIXER_FUNCTIONS)
#define PASTIME_DL_TABLE(Name, soname, LIST)                                                           \
  struct Name {                                                                                        \
    LIST(PASTIME_DL_MEMBER)                                                                            \
    std::string error; /* why it cannot be used; empty when it can */                                  \
    static const Name& Get() {                                                                         \
      static const Name table = ::engine::DynamicLibrary::Load<Name>(                                  \
          soname, [](::engine::DynamicLibrary& lib, Name& t) { LIST(PASTIME_DL_BIND) });               \
      return table;                                                                                    \
    }                                                                                                  \
  };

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

  // A table T (with a std::string error) whose functions bind(lib, table)
  // binds; error says what is missing.
  template <class T, class BindAll>
  static T Load(const char* soname, BindAll bind) {
    T t;
    DynamicLibrary lib(soname);
    bind(lib, t);
    t.error = lib.error();
    return t;
  }

 private:
  void* Symbol(const char* name);
  const char* soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine
