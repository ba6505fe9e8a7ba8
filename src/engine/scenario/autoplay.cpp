/*
 * Keeps autoplayers in one map by game name, built on first use, so registering during static
 * initialization works too.
 */
#include "engine/scenario/autoplay.h"

namespace engine {

std::map<std::string, Autoplayer>& Autoplayers::All() {
  static std::map<std::string, Autoplayer> m;
  return m;
}

void Autoplayers::Register(const std::string& game, Autoplayer a) { All()[game] = std::move(a); }

const Autoplayer* Autoplayers::Find(const std::string& game) {
  auto it = All().find(game);
  return it == All().end() ? nullptr : &it->second;
}

}  // namespace engine
