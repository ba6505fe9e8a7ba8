#pragma once
// How the launcher's dialogs speak back to whoever opened them.
#include <any>
#include <string>

namespace common {

class IHost {
 public:
  virtual ~IHost() = default;
  // "btn_sound": play the opener's button sound; "check_signtip": look at
  // the sign-in reminder again. state is unused so far (always empty).
  virtual void Call(const std::string& msg, const std::any& state = {}) = 0;
};

}  // namespace common
