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

}  // namespace common
