// A stand-in game for the launcher's scenarios, so they can leave the
// launcher for a real scene and come back without depending on any game:
// it earns coins the way a game does (in memory, with a coin toast) and
// goes home.
#include "common/game_data.h"
#include "common/scene_navi.h"
#include "common/toast_mgr.h"
#include "engine/reflect.h"

namespace demo {

class StubGame : public engine::Component {
  ENGINE_TYPE(StubGame)
 public:
  int m_Gift = 50;
  void Btn_Gift() {
    common::GameData::AddCoin(m_Gift);
    if (common::ToastMgr* t = common::ToastMgr::instance) t->CoinToast(m_Gift);
  }
  void Btn_Home() { common::SceneNavi::NaviHome(); }
};

ENGINE_REGISTER(StubGame, "demo::StubGame") {
  t.Field("m_Gift", &StubGame::m_Gift)
      .Handler("Btn_Gift", &StubGame::Btn_Gift)
      .Handler("Btn_Home", &StubGame::Btn_Home);
}

}  // namespace demo
