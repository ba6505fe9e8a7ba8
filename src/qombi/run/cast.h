#pragma once
// The rescue cast the run game reuses as it is: the explodable crates, the
// fire, the standing traps, the detonator's blink and the projectiles. The
// run game reaches them only through the names below.
#include "qombi/rescue/bullets.h"
#include "qombi/rescue/props.h"
#include "qombi/rescue/traps.h"

namespace qombi::run {

using rescue::Bonfires;
using rescue::Boxing;
using rescue::CannoBullet;
using rescue::DT_Anim;
using rescue::EnemyBullet;
using rescue::ExplodableV2;
using rescue::FlyingKnifeBullet;
using rescue::FolderX;
using rescue::GrenadeBullet;
using rescue::Trip2;

}  // namespace qombi::run
