/*
 * Turns moves into names and letters, and letters back into moves.
 */
#include "common/grid_types.h"

namespace common {

const char* ToString(MoveDir d) {
  switch (d) {
    case MoveDir::Left: return "Left";
    case MoveDir::Right: return "Right";
    case MoveDir::Up: return "Up";
    case MoveDir::Down: return "Down";
    default: return "Unknow";
  }
}

std::string MovesToLetters(const std::vector<MoveDir>& moves) {
  std::string s;
  // The letter is the first character of the name, so Left then Down gives "LD"; renaming a
  // direction changes the letters.
  for (MoveDir d : moves) s += ToString(d)[0];
  return s;
}

bool LettersToMoves(std::string_view letters, std::vector<MoveDir>& out) {
  // Collected aside, so out keeps its old content when a letter is refused. Empty input succeeds
  // with an empty list.
  std::vector<MoveDir> v;
  for (char c : letters) {
    switch (c) {
      case 'L': v.push_back(MoveDir::Left); break;
      case 'R': v.push_back(MoveDir::Right); break;
      case 'U': v.push_back(MoveDir::Up); break;
      case 'D': v.push_back(MoveDir::Down); break;
      default: return false;
    }
  }
  out = std::move(v);
  return true;
}

}  // namespace common
