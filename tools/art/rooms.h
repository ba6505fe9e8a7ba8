#pragma once
// The rescue game's room skins: for each of the 26 skins a wallpaper (the back
// wall), a panelling strip (the wainscot under it) and a ceiling, drawn as
// seamless tiles and written as JPEG.
#include <string>

namespace art {

inline constexpr int kRoomSkinCount = 26;

// Writes DIR/skinN/{room,wall_bg,top}.jpg for N = 1..26 and DIR/assets.json,
// the pack listing of the 78 files under their keys. False (reported on
// stderr) when a file cannot be written.
bool WriteRoomSkins(const std::string& dir);

}  // namespace art
