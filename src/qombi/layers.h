#pragma once
// Physics layers and tags of both QOMBI modes, and the layer collision
// matrix they set when their controller starts.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qombi {

// The project's layer table: the engine's built-in layers and the QOMBI
// layers 6..16.
struct ExportLayerName {
  static const std::map<std::string, int>& s_Dict();
  // Names layers 6..16 in the engine's table (idempotent).
  static void Apply();
};

struct LayerNames {
  static constexpr const char* Default = "Default";
  static constexpr const char* RopeItemCollider = "RopeItemCollider";
  static constexpr const char* RopeNode = "RopeNode";
  static constexpr const char* PlayerModel = "PlayerModel";
  static constexpr const char* Ground = "Ground";
  static constexpr const char* Enemy = "Enemy";
  static constexpr const char* LinkPoint = "LinkPoint";
  static constexpr const char* DeadZone = "DeadZone";
  static constexpr const char* Animal = "Animal";
  static constexpr const char* Damaged = "Damaged";
  static constexpr const char* Middle = "Middle";
};

// The tags the QOMBI rules compare against.
struct TagNames {
  static constexpr const char* Wall = "wall";
  static constexpr const char* PlayerLinkPoint = "player_linkPoint";
  static constexpr const char* Brick_1 = "brick_1";
  static constexpr const char* TieTuo = "tietuo";
  static constexpr const char* Normal_LinkPoint = "normal_linkPoint";
  static constexpr const char* Fallable_Trip_1 = "fallable_trip_1";
  static constexpr const char* Fallable_Trip_2 = "fallable_trip_2";
  static constexpr const char* Fallable_MuCi = "fallable_muci";
  static constexpr const char* Shelve_1 = "shelve_1";
  static constexpr const char* SpecialShelve = "special_shelve";
  static constexpr const char* RotateMoto_1 = "rotate_moto_1";
  static constexpr const char* Spring_1 = "spring_1";
  static constexpr const char* BigSpring = "big_spring";
  static constexpr const char* AutoKnife = "autoknife";
  static constexpr const char* AutoKnife_Knife = "autoknife_knife";
  static constexpr const char* SmallGear = "small_gear";
  static constexpr const char* Bomb = "bomb";
  static constexpr const char* ChickLenLeg = "chicken_leg";
  static constexpr const char* TieCi = "tie_ci";
  static constexpr const char* Canno = "canno";
  static constexpr const char* BrokenableCanno = "brokenable_canno";
  static constexpr const char* Saw = "saw";
  static constexpr const char* Trip_2 = "trip_2";
  static constexpr const char* Enemy_1 = "enemy_1";
  static constexpr const char* Enemy_Mask = "enemy_mask";
  static constexpr const char* Bullet_1 = "bullet_1";
  static constexpr const char* Bullet_2 = "bullet_2";
  static constexpr const char* Bullet_3 = "bullet_3";
  static constexpr const char* Bullet_Knife = "bullet_knife";
  static constexpr const char* Bullet_Grenade = "bullet_grenade";
  static constexpr const char* Bullet_Mask = "bullet_mask";
  static constexpr const char* CannoBullet = "canno_bullet";
  static constexpr const char* Bear = "bear";
  static constexpr const char* Crocoidle = "crocoidle";
  static constexpr const char* Dog = "dog";
  static constexpr const char* Tiger = "tiger";
  static constexpr const char* BasicBrick = "basic_brick";
  static constexpr const char* TB_Controller = "tb_controller";
  static constexpr const char* TB_Bomb = "tb_bomb";
  static constexpr const char* New_RB_1 = "new_rb_1";
  static constexpr const char* Bucket = "bucket";
  static constexpr const char* Bonfires = "bonfires";
  static constexpr const char* BasketBall = "basketball";
  static constexpr const char* PipeEnter = "pipe_enter";
  static constexpr const char* FolderX = "folderx";
  static constexpr const char* FlyKnife = "flyknife";
  static constexpr const char* FlyKnifeBullet = "flyknife_bullet";
  static constexpr const char* Boxing = "boxing";
  static constexpr const char* EBox = "ebox";
  static constexpr const char* RG_Outter = "rg_outter";
};

// The project's whole tag list: the fifty above and the tags level content
// carries that no rule tests.
struct ExportTagName {
  static const std::vector<std::string>& All();
  // Declares every tag with the engine (idempotent).
  static void Apply();
};

// The layer collision matrix of the eleven managed layers.
class PhySetting {
 public:
  static const std::vector<std::string> layerNames;
  static std::optional<std::vector<int>> layers;  // filled by the first ResetLayers
  static std::map<std::string, int> dict;

  // Sets the matrix, then calls registAction.
  template <class F>
  static void ResetLayers(F&& registAction) {
    ResetMatrix();
    registAction();
  }
  static void ResetMatrix();
  // Throw std::logic_error before the first ResetLayers.
  static void Open(const std::string& name1, const std::string& name2);
  static void Close(const std::string& name1, const std::string& name2);
  static int GetLayer(const std::string& name);
  static unsigned GetMask(const std::string& name);
};

}  // namespace qombi
