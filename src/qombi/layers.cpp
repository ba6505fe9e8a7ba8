#include "qombi/layers.h"

#include <stdexcept>

#include "common/my_log.h"
#include "engine/physics/layers.h"

namespace qombi {

using common::MyLog;

const std::map<std::string, int>& ExportLayerName::s_Dict() {
  static const std::map<std::string, int> d = {
      {"Default", 0},        {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},    {"UI", 5},
      {"RopeItemCollider", 6}, {"RopeNode", 7},    {"PlayerModel", 8},    {"Ground", 9},   {"Enemy", 10},
      {"LinkPoint", 11},     {"DeadZone", 12},     {"Animal", 13},        {"Damaged", 14}, {"Middle", 15},
      {"Trail", 16}};
  return d;
}

void ExportLayerName::Apply() {
  for (const auto& [name, layer] : s_Dict())
    if (layer >= 6 && engine::Layers::NameToLayer(name) != layer) engine::Layers::SetLayerName(layer, name);
}

const std::vector<std::string>& ExportTagName::All() {
  static const std::vector<std::string> tags = {
      "wall", "player_linkPoint", "brick_1", "tietuo", "normal_linkPoint", "fallable_trip_1", "fallable_trip_2",
      "fallable_muci", "shelve_1", "special_shelve", "rotate_moto_1", "spring_1", "big_spring", "autoknife",
      "autoknife_knife", "small_gear", "bomb", "chicken_leg", "tie_ci", "canno", "brokenable_canno", "saw",
      "trip_2", "enemy_1", "enemy_mask", "bullet_1", "bullet_2", "bullet_3", "bullet_knife", "bullet_grenade",
      "bullet_mask", "canno_bullet", "bear", "crocoidle", "dog", "tiger", "basic_brick", "tb_controller",
      "tb_bomb", "new_rb_1", "bucket", "bonfires", "basketball", "pipe_enter", "folderx", "flyknife",
      "flyknife_bullet", "boxing", "ebox", "rg_outter", "rotate_brick_1", "rotate_brick_3", "rotate_brick_4",
      "ExplodableBrick", "Slope", "Brick"};
  return tags;
}

void ExportTagName::Apply() {
  for (const auto& t : All())
    if (!engine::Tags::Has(t)) engine::Tags::Add(t);
}

const std::vector<std::string> PhySetting::layerNames = {"Default",  "RopeItemCollider", "RopeNode", "PlayerModel",
                                                         "Ground",   "Enemy",            "LinkPoint", "DeadZone",
                                                         "Animal",   "Damaged",          "Middle"};
std::optional<std::vector<int>> PhySetting::layers;
std::map<std::string, int> PhySetting::dict;

void PhySetting::ResetMatrix() {
  // The names go into the engine's table every time: tests and other games
  // may have reset it since the numbers were cached.
  ExportLayerName::Apply();
  if (!layers) {
    MyLog::Info("Init Layers");
    std::vector<int> l;
    for (const auto& n : layerNames) {
      int v = engine::Layers::NameToLayer(n);
      l.push_back(v);
      dict[n] = v;
    }
    layers = l;
  }
  for (int a : *layers)
    for (int b : *layers) engine::Layers::IgnoreLayerCollision(a, b, true);
  MyLog::Info("============ResetLayers Called!===================");
  static const std::vector<std::pair<const char*, std::vector<const char*>>> open = {
      {"DeadZone", {"PlayerModel", "Enemy", "Animal", "Ground", "Middle"}},
      {"Middle", {"PlayerModel", "Enemy", "Animal", "Ground", "Middle"}},
      {"PlayerModel", {"Ground", "Animal"}},
      {"Enemy", {"Ground", "Animal"}},
      {"Animal", {"Ground", "Animal"}},
      {"Ground", {"Ground", "LinkPoint", "RopeNode", "Damaged"}},
      {"Default", {"Default"}}};
  for (const auto& [a, bs] : open)
    for (const char* b : bs) Open(a, b);
}

void PhySetting::Open(const std::string& name1, const std::string& name2) {
  if (!layers) throw std::logic_error("请先调用 ResetLayers 进行初始化!");
  engine::Layers::IgnoreLayerCollision(GetLayer(name1), GetLayer(name2), false);
}

void PhySetting::Close(const std::string& name1, const std::string& name2) {
  if (!layers) throw std::logic_error("请先调用 ResetLayers 进行初始化!");
  engine::Layers::IgnoreLayerCollision(GetLayer(name1), GetLayer(name2), true);
}

int PhySetting::GetLayer(const std::string& name) {
  auto it = dict.find(name);
  return it == dict.end() ? -1 : it->second;
}

unsigned PhySetting::GetMask(const std::string& name) {
  ExportLayerName::Apply();
  return engine::Layers::GetMask({name});
}

}  // namespace qombi
