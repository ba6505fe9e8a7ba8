#pragma once
// The tile catalogue the level templates are built from: for every tile id
// the visual piece and the cells it covers. The game never consults it at
// play time (the grid decides what blocks); the level generator places
// pieces by it and the piece component draws the named shape.
#include <map>
#include <string>

namespace housepaint {

struct TileInfo {
  int rowCount = 1;
  int colCount = 1;
  float offsetZ = 0;
};

enum class BulgedType : int { None = -1, LetterBox1 = 0, LetterBox2 = 1, Extinguisher = 2, ElectricityBox = 3, AirVent = 4 };

struct PieceInfo {
  const char* piece;  // "pf_Door1", ...; null for ids without a piece
  TileInfo info;
  BulgedType bulged = BulgedType::None;
  bool bottomRow = false;  // doors and bushes stand on the ground
};

// Every tile id of the catalogue: the piece and its footprint.
class PiecePrefabs {
 public:
  std::map<int, std::string> m_pfDict;     // tile id -> piece
  std::map<int, TileInfo> m_tileInfoDict;  // tile id -> footprint
  void SetupPiecePrefab();
  void SetupTileInfo();
  // The whole record of one id, or null for an id outside the catalogue.
  static const PieceInfo* Find(int tileId);
};

}  // namespace housepaint
