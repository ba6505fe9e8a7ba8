#include "housepaint/pieces.h"

#include "housepaint/rules.h"

namespace housepaint {
namespace {

struct Entry {
  int id;
  PieceInfo p;
};

const Entry kPieces[] = {
    {TileId::Empty, {"pf_Empty", {1, 1, 0}}},
    {TileId::Entry, {"pf_Empty", {1, 1, 0}}},
    {TileId::Bush_1, {"pf_Bush_2", {1, 2, 0}, BulgedType::None, true}},
    {TileId::Bush_2, {"pf_Bush_1", {1, 1, 0}, BulgedType::None, true}},
    {TileId::Bush_3, {"pf_Bush_1", {1, 1, 0}, BulgedType::None, true}},
    {TileId::Wd_1, {"pf_Wd_7", {1, 2, 0}}},
    {TileId::Wd_2, {"pf_Wd_1_2", {2, 2, 0}}},
    {TileId::Wd_3, {"pf_Wd_5", {2, 1, 0}}},
    {TileId::Wd_4, {"pf_Wd_8", {1, 1, 0}}},
    {TileId::Wd_5, {"pf_Wd_4_1", {1, 3, 0}}},
    {TileId::Block_1, {"pf_B5", {1, 1, 0}}},
    {TileId::Block_2, {"pf_B3", {1, 1, 0}}},
    {TileId::Block_3, {"pf_B7", {1, 1, 0}}},
    {TileId::Block_4, {"pf_B9", {1, 1, 0}}},
    {TileId::Block_5, {"pf_B2", {1, 1, 0}}},
    {TileId::Block_6, {"pf_B1", {1, 1, 0}}},
    {TileId::Block_7, {"pf_B6", {1, 1, 0}}},
    {TileId::Block_8, {"pf_B8", {1, 1, 0}}},
    {TileId::ElectricityBox, {"pf_ElectricityBox", {1, 1, 0}, BulgedType::ElectricityBox}},
    {TileId::Vent, {"pf_Vent", {1, 1, 0}, BulgedType::AirVent}},
    {TileId::LetterBox_1, {"pf_LetterBox_2", {1, 1, 0}, BulgedType::LetterBox2}},
    {TileId::Block_9, {"pf_B5_Rotate", {1, 1, 0}}},
    {TileId::Wd_6, {"pf_Wd_9", {3, 1, 0}}},
    {TileId::Door_1, {"pf_Door5", {4, 2, 0}, BulgedType::None, true}},
    {TileId::Door_2, {"pf_Door1", {4, 2, 0}, BulgedType::None, true}},
    {TileId::Door_3, {"pf_Door2", {4, 2, 0}, BulgedType::None, true}},
    {TileId::Door_4, {"pf_Door4", {4, 2, 0}, BulgedType::None, true}},
    {TileId::Door_5, {"pf_Door3", {4, 2, 0}, BulgedType::None, true}},
    {TileId::Wd_7, {"pf_Wd_10", {2, 1, 0}}},
    {TileId::Wd_8, {"pf_Wd_1_1", {2, 2, 0}}},
    {TileId::Wd_9, {"pf_Wd_1_3", {2, 2, 0}}},
    {TileId::Block_10, {"pf_B4", {1, 1, 0}}},
    {TileId::Block_11, {"pf_B10", {1, 1, 0}}},
    {TileId::Block_12, {"pf_B13", {1, 1, 0}}},
    {TileId::Block_13, {"pf_B12", {1, 1, 0}}},
    {TileId::Block_14, {"pf_B11", {1, 1, 0}}},
    {TileId::Extinguisher, {"pf_Extinguisher", {1, 1, 0}, BulgedType::Extinguisher}},
    {TileId::LetterBox_2, {"pf_LetterBox_1", {1, 1, 0}, BulgedType::LetterBox1}},
    {TileId::Block_15, {"pf_B14", {1, 1, 0}}},
    {TileId::Ignore, {nullptr, {1, 1, 0}}},
    {TileId::PreFilled, {nullptr, {1, 1, 0}}},
    {TileId::Filled, {nullptr, {1, 1, 0}}},
};

}  // namespace

const PieceInfo* PiecePrefabs::Find(int tileId) {
  for (const Entry& e : kPieces)
    if (e.id == tileId) return &e.p;
  return nullptr;
}

void PiecePrefabs::SetupPiecePrefab() {
  m_pfDict.clear();
  for (const Entry& e : kPieces)
    if (e.p.piece) m_pfDict[e.id] = e.p.piece;
}

void PiecePrefabs::SetupTileInfo() {
  m_tileInfoDict.clear();
  for (const Entry& e : kPieces) m_tileInfoDict[e.id] = e.p.info;
}

}  // namespace housepaint
