#pragma once
// A level's text up to rotation and mirroring: every block's grids, entry
// and exit under the eight turns and flips of the square, tile ids turned
// with them (arrows, ramps and triangle corners), the smallest taken. Two
// levels with the same text play alike.
#include <string>

#include "maze/rules.h"

namespace maze {

std::string CanonicalBlock(const BlockData& d);
std::string CanonicalLevel(const LevelShape& lv);

}  // namespace maze
