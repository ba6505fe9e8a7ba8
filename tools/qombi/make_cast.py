#!/usr/bin/env python3
"""Writes the cast templates (content/data/templates/pf_qombi<Actor>.json) and
the cast fixture levels (tests/fixtures/qombi_cast/levels/cast_N.prefab with
their packs.json). Run from the repository root; the output is committed.

Fixture levels 1-29 are the actors' (29 is the gallery); 30-59 belong to
the props."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import cast_kit as K  # noqa: E402

FLOOR_TOP = 9.0


def floor(target="Exit", to_enemy=None, to_animal=None, extra=None):
    g = {"type": "qombi::MyGround", "m_ToPlayer": 2, "m_tTarget": target}
    g.update(extra or {})
    return {"name": "Floor", "layer": K.GROUND, "tag": "basic_brick", "position": [0, 7, 0],
            "components": [{"type": "BoxCollider", "size": [26, 4, 8]}, g],
            "children": [K.mesh("Mesh", (0, 0, 0), (26, 4, 8), "#5C3B28")]}


def block(name, x, y, w, h, tag="shelve_1", color="#6D4C41", ground=None, layer=K.GROUND, body=None, comps=None):
    """A block whose centre is (x, y)."""
    c = [{"type": "BoxCollider", "size": [w, h, 1.6]}]
    if ground is not None:
        g = {"type": "qombi::MyGround", "m_ToPlayer": 0}
        g.update(ground)
        c.append(g)
    if body:
        c.append(body)
    c += comps or []
    return {"name": name, "layer": layer, "tag": tag, "position": [x, y, 0], "components": c,
            "children": [K.mesh("Mesh", (0, 0, 0), (w, h, 1.6), color)]}


def wall(name, x, bottom, h, w=0.6):
    return block(name, x, bottom + h / 2, w, h, tag="wall", color="#8D6E63")


def anchor(name, x, y):
    return {"name": name, "position": [x, y, 0], "components": [
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "CharacterJoint", "axis": [0, 0, 1], "swingAxis": [0, 1, 0], "lowTwistLimit": -90,
         "highTwistLimit": 90, "swing1Limit": 90, "swing2Limit": 90}],
        "children": [K.mesh("Nail", (0, 0, 0.3), (0.5, 0.35, 0.5), "#5D6D7E", "cylinder", rot=(90, 0, 0)),
                     K.mesh("Cap", (0, 0, -0.05), (0.45, 0.45, 0.45), "#85929E", "sphere")]}


def rope(name, fix, target, linked=0, color="#B07A3C"):
    return {"name": name, "components": [
        {"type": "qombi::Rope", "m_fixTransform": fix, "m_targetTransform": target, "m_linkedType": linked,
         "lineRenderer": name},
        {"type": "LineRenderer", "startWidth": 0.18, "endWidth": 0.18, "startColor": color, "endColor": color},
        {"type": "qombi::RopeNodeCfg", "mass": 0.1, "drag": 1, "angularDrag": 0.1, "playerLinkPointMass": 1,
         "sliced_drag": 0.2}]}


def hero(x, y, rope_len=6):
    """The hero hanging with his tie point at (x, y) on one rope from straight above."""
    return [{"template": "pf_qombiHero", "position": [x, y, 0]}, anchor("HeroAnchor", x, y + rope_len),
            rope("Rope", "HeroAnchor", "Hero/LinkPoint")]


def actor(template, name, x, y, rot=None, comps=None):
    o = {"template": template, "name": name, "position": [x, y, 0]}
    if rot:
        o["rotation"] = list(rot)
    if comps:
        o["components"] = comps
    return o


def hanging_brick(name, x, y, w=1.6, h=1.6, rope_len=5):
    """A brick hanging by its top: the body and the rope's end at the top
    edge, the block itself a child (so the rope's nodes stay outside it)."""
    top = y + h / 2
    box = block("Box", 0, -h / 2, w, h, tag="basic_brick", color="#B03A2E",
                comps=[{"type": "qombi::MyCollisionComp"}])
    b = {"name": name, "position": [x, top, 0], "components": [
        {"type": "Rigidbody", "mass": 2, "constraints": K.FROZEN_2D}, {"type": "qombi::RopeConnector"}],
        "children": [box]}
    return [b, anchor(name + "Anchor", x, top + rope_len),
            rope(name + "Rope", name + "Anchor", name, linked=2, color="#8E6B3A")]


def lure(name, tag, x, y, color, r=0.35):
    return {"name": name, "layer": K.MIDDLE, "tag": tag, "position": [x, y, 0], "components": [
        {"type": "qombi::SeduceItem"}, {"type": "Rigidbody", "mass": 0.5, "constraints": K.FROZEN_2D},
        {"type": "SphereCollider", "radius": r}, {"type": "qombi::MyCollisionComp"}],
        "children": [K.mesh("Ball", (0, 0, 0), (2 * r, 2 * r, 2 * r), color, "sphere")]
        + ([K.mesh("Bone", (0.45, 0, 0), (0.5, 0.14, 0.14), "#FDFEFE")] if tag == "chicken_leg" else [])}


def level(comment, *parts):
    children = [{"template": "pf_qombiRoom"}, floor(), {"name": "Exit", "position": [7, 10.5, 0]}]
    for p in parts:
        children += p if isinstance(p, list) else [p]
    return {"name": "Level", "comment": comment,
            "components": [{"type": "qombi::Stage", "m_lstMainColorObj": ["Room/WallL/Mesh", "Room/WallR/Mesh"]}],
            "children": children}


# The hero's centre hangs this far below his tie point.
HERO_DROP = 0.0
# Heights of the actors' centres above what they stand on.
ENEMY_C, DOG_C, CROC_TOP = 1.4, 0.75, 1.0

LEDGE_Y = 20.0  # top of the ledges the shooting fixtures stand on


def ledge(name, x0, x1, top=LEDGE_Y, ground=None, h=1.0):
    return block(name, (x0 + x1) / 2, top - h / 2, x1 - x0, h, ground=ground)


def fixtures():
    f = {}
    hy = LEDGE_Y + ENEMY_C  # a hero at the shooters' height
    f[1] = level("A gunman and the hero at one height with a hanging brick between: no shot until the brick's rope "
                 "is cut.",
                 ledge("Ledge", -12, -4), actor("pf_qombiGunman", "Gunman", -9, LEDGE_Y),
                 hero(6, hy), hanging_brick("Brick", -1, hy, h=3.0))
    f[2] = level("A hero 2.1 above a gunman is never shot at.",
                 ledge("Ledge", -12, -4), actor("pf_qombiGunman", "Gunman", -9, LEDGE_Y),
                 hero(6, hy + 2.1))
    f[3] = level("A gunman's bullet passes a second gunman, kills a dog, passes a crocodile and flies on.",
                 ledge("Ledge", -13, 2.5),
                 actor("pf_qombiGunman", "Gunman", -11.5, LEDGE_Y), actor("pf_qombiGunman", "Gunman2", -8.5, LEDGE_Y),
                 wall("LowWallA", -6.6, LEDGE_Y, 1.0), actor("pf_qombiDog", "Dog", -4.5, LEDGE_Y),
                 wall("LowWallB", -2.4, LEDGE_Y, 1.0),
                 block("Step", 0.5, LEDGE_Y + 0.3, 4.2, 0.6, tag="shelve_1"),
                 actor("pf_qombiCrocodile", "Crocodile", 0.5, LEDGE_Y + 0.6),
                 hero(10, hy))

    def leg_behind_wall(kind, name):
        # A floor with a pit: the leg lies 1.4 below the animal's centre, a
        # low block at the pit's edge hides it from the animal's eyes.
        c = DOG_C if kind == "pf_qombiDog" else 0.75
        top = LEDGE_Y
        return level("A %s with a chicken leg 1.4 lower behind a low block." % name,
                     ledge("Ledge", -12, -2), ledge("PitFloor", -2, 4, top=top + c - 1.4 - 0.35),
                     ledge("Far", 4, 12), wall("Block", -2.6, top, 1.2, w=0.8),
                     actor(kind, name, -7, top), lure("Leg", "chicken_leg", 0.5, top + c - 1.4, "#A0522D"),
                     hero(8, 36))
    f[4] = leg_behind_wall("pf_qombiDog", "Dog")
    f[5] = leg_behind_wall("pf_qombiTiger", "Tiger")

    def bear_with(tag, color):
        return level("A bear eating a %s; the hero dropped in its sight." % tag,
                     actor("pf_qombiBear", "Bear", -6, FLOOR_TOP), lure("Lure", tag, -4.8, FLOOR_TOP + 2.3, color),
                     hero(5, FLOOR_TOP + 5.2, rope_len=6))
    f[6] = bear_with("basketball", "#E67E22")
    f[7] = bear_with("chicken_leg", "#A0522D")

    def croc_under(gap):
        # The hero's capsule bottom lies `gap` above the crocodile's probe.
        return level("A crocodile %.1f under the hero." % gap,
                     actor("pf_qombiCrocodile", "Crocodile", 0, FLOOR_TOP),
                     hero(0, FLOOR_TOP + CROC_TOP + gap + 1.5 - HERO_DROP))
    f[8] = croc_under(2.9)
    f[9] = croc_under(3.1)
    f[10] = level("A dog under a hanging brick.", actor("pf_qombiDog", "Dog", -5, FLOOR_TOP),
                  hanging_brick("Brick", -5, FLOOR_TOP + 6), hero(6, 30))
    f[11] = level("A dog beside a resting brick.", actor("pf_qombiDog", "Dog", -5, FLOOR_TOP),
                  block("Brick", -3.15, FLOOR_TOP + 0.8, 1.6, 1.6, tag="basic_brick", color="#B03A2E",
                        body={"type": "Rigidbody", "mass": 2, "constraints": K.FROZEN_2D},
                        comps=[{"type": "qombi::MyCollisionComp"}]), hero(6, 30))
    f[12] = level("A tiger meets a bear.", actor("pf_qombiTiger", "Tiger", -8, FLOOR_TOP),
                  actor("pf_qombiBear", "Bear", 2, FLOOR_TOP, rot=(0, 180, 0)), hero(6, 30))
    f[13] = level("A dog meets a bear.", actor("pf_qombiDog", "Dog", -8, FLOOR_TOP),
                  actor("pf_qombiBear", "Bear", 2, FLOOR_TOP, rot=(0, 180, 0)), hero(6, 30))
    f[14] = level("A knife thrower straight above the hero.",
                  ledge("ShelfL", -6, -0.35, top=30), ledge("ShelfR", 0.35, 6, top=30),
                  actor("pf_qombiKnifeThrower", "KnifeThrower", 0, 30), hero(0, 22, rope_len=3.5))
    f[15] = level("A turret aimed (0.8, 0.6) with the hero in its muzzle's line.",
                  actor("pf_qombiTurret", "Turret", -8, 20), hero(6, 21.2 - HERO_DROP))
    f[16] = level("A grenadier on the floor throws about once a second.",
                  actor("pf_qombiGrenadier", "Grenadier", -8, FLOOR_TOP), hero(6, 32))
    f[17] = level("A dog on a ground whose m_ToAnimal is 7: logged once, read as NoPoint.",
                  block("Shelf", -6, 19.5, 8, 1, ground={"m_ToAnimal": 7}),
                  actor("pf_qombiDog", "Dog", -6, 20.2), hero(6, 32))
    f[18] = level("Missing references: a turret without muzzle, a launcher without aim point, a falling knife "
                  "without blade; each says so when the level starts and stays off.",
                  {"name": "TurretNoMuzzle", "layer": K.GROUND, "tag": "canno", "position": [-8, 20, 0],
                   "components": [{"type": "qombi::CannoV2"}, {"type": "BoxCollider", "size": [1.6, 1.6, 1.2]}],
                   "children": [K.mesh("Base", (0, 0, 0), (1.6, 1.6, 1.2), "#424949")]},
                  {"name": "LauncherNoAim", "layer": K.GROUND, "tag": "flyknife", "position": [8, 20, 0],
                   "components": [{"type": "qombi::FlyKnife", "m_knifeTransform": "LauncherNoAim/Knife"},
                                  {"type": "BoxCollider", "size": [1.4, 1, 1]}],
                   "children": [{"name": "Knife", "position": [-0.9, 0, 0]}]},
                  {"name": "KnifeNoBlade", "layer": K.MIDDLE, "tag": "autoknife", "position": [6, 34, 0],
                   "components": [{"type": "qombi::AutoFallKnifeV2"}, {"type": "BoxCollider", "size": [1.2, 0.4, 1]}]},
                  hero(6, 24))
    f[19] = level("A falling knife over the hanging hero drops and kills him.",
                  actor("pf_qombiFallingKnife", "FallingKnife", 4, 36), hero(4, 24))
    f[20] = level("A falling knife over an empty floor stays.",
                  actor("pf_qombiFallingKnife", "FallingKnife", -6, 36), hero(6, 24))
    f[21] = level("A masked fighter sees the hero beside its ledge, charges and its blade kills him.",
                  ledge("Ledge", -12, 2), actor("pf_qombiMaskedFighter", "MaskedFighter", -9, LEDGE_Y),
                  hero(4.5, hy))
    f[22] = level("A cannon gunman sees a dog, not the hero, and shoots it with a big bullet.",
                  actor("pf_qombiCannonGunman", "CannonGunman", -9, FLOOR_TOP),
                  wall("LowWall", -5, FLOOR_TOP, 1.0), actor("pf_qombiDog", "Dog", -1, FLOOR_TOP),
                  wall("LowWallB", 2.5, FLOOR_TOP, 1.0), hero(6, 30))
    def spring_pad(x, y, settings, children=()):
        c = {"type": "qombi::SpringV2"}
        c.update(settings)
        return {"name": "Spring", "layer": K.MIDDLE, "tag": "spring_1", "position": [x, y, 0],
                "components": [c, {"type": "BoxCollider", "size": [2.4, 0.5, 1.4], "isTrigger": True},
                               {"type": "qombi::MyCollisionComp"}],
                "children": [K.mesh("Pad", (0, 0, 0), (2.4, 0.3, 1.4), "#E74C3C"),
                             K.mesh("Coil", (0, -0.2, 0), (1.6, 0.2, 1.2), "#95A5A6")] + list(children)}
    f[23] = level("A dog dropped on a spring is thrown by velocity.",
                  spring_pad(-6, FLOOR_TOP + 0.25, {"m_AnimalMoveType": 0, "m_AnimalSpeedX": 4, "m_AnimalSpeedY": 12}),
                  actor("pf_qombiDog", "Dog", -6, FLOOR_TOP + 3), hero(6, 30))
    f[24] = level("A gunman dropped on a spring is thrown along its right path and stands again.",
                  spring_pad(-6, FLOOR_TOP + 0.25, {"m_EnemyMoveType": 1, "m_tEnemyRightPos1": "Spring/R1",
                                                    "m_tEnemyRightPos2": "Spring/R2", "m_EnemyTotalTime": 1,
                                                    "m_tEnemyLeftPos1": "Spring/R1", "m_tEnemyLeftPos2": "Spring/R2"},
                             [{"name": "R1", "position": [3, 10, 0]}, {"name": "R2", "position": [6, 0.2, 0]}]),
                  actor("pf_qombiGunman", "Gunman", -6, FLOOR_TOP + 3), hero(6, 34))
    f[25] = level("A knife launcher aimed left with the hero in its line fires once; the knife stops on him.",
                  actor("pf_qombiKnifeLauncher", "Launcher", 8, 24), hero(-2, 24.2))
    f[29] = gallery()
    return f


def gallery():
    """Every actor idle, each on its own shelf, walls between the shelves of
    one row so none sees another; rows more than 2 apart."""
    parts = []
    rows = [(12, ["pf_qombiDog", "pf_qombiTiger", "pf_qombiBear"]),
            (19, ["pf_qombiGunman", "pf_qombiCannonGunman", "pf_qombiKnifeThrower"]),
            (26, ["pf_qombiMaskedFighter", "pf_qombiGrenadier", "pf_qombiCrocodile"])]
    xs = [-8.5, 0, 8.5]
    for ri, (top, names) in enumerate(rows):
        for ci, t in enumerate(names):
            x = xs[ci]
            parts.append(ledge("Shelf%d%d" % (ri, ci), x - 3.6, x + 3.6, top=top, h=0.8))
            name = t.replace("pf_qombi", "")
            if t == "pf_qombiGrenadier":
                # the gallery shows it idle: never awake
                parts.append(actor(t, name, x - 1, top))
            else:
                parts.append(actor(t, name, x - (0.6 if "Crocodile" in t else 0), top))
        for wx in (-4.25, 4.25):
            parts.append(wall("Wall%d_%d" % (ri, int(wx)), wx, top - 0.8, 4.4, w=0.5))
    parts.append(actor("pf_qombiTurret", "Turret", -9, 33.5))
    parts.append(actor("pf_qombiKnifeLauncher", "Launcher", 9, 33.5))
    parts.append(actor("pf_qombiFallingKnife", "FallingKnife", 3, 40))
    for i, (t, y) in enumerate([("pf_qombiBullet1", 36), ("pf_qombiBullet2", 37), ("pf_qombiBulletKnife", 38),
                                ("pf_qombiCannoBullet", 39), ("pf_qombiFlyingKnife", 40)]):
        parts.append(actor(t, "Shot%d" % i, -4 + i * 1.6, 36.5))
    parts += hero(-3, 41.5, rope_len=3)
    return level("Gallery: every actor idle.", *parts)


def main():
    root = os.getcwd()
    tdir = os.path.join(root, "content", "data", "templates")
    for name, t in K.templates().items():
        with open(os.path.join(tdir, name + ".json"), "w") as fh:
            fh.write(K.dumps(t))
    fdir = os.path.join(root, "tests", "fixtures", "qombi_cast")
    os.makedirs(os.path.join(fdir, "levels"), exist_ok=True)
    assets = []
    for n, lv in sorted(fixtures().items()):
        fn = "cast_%d.prefab" % n
        with open(os.path.join(fdir, "levels", fn), "w") as fh:
            fh.write(K.dumps(lv))
        assets.append({"key": "Assets/GameMain/QOMBI/RescueGame/levels_v2/new_lv_%d.prefab" % n, "file": fn,
                       "type": "template"})
    packs = {"comment": "The cast fixture pack: one small level per edge case of the animals, enemies, traps and "
                        "bullets (1-29, 29 the gallery) and of the props (30-59). Written by tools/qombi/make_cast.py.",
             "groups": [{"name": "qombi", "remote": True, "dir": "levels", "assets": assets}]}
    with open(os.path.join(fdir, "packs.json"), "w") as fh:
        fh.write(json.dumps(packs, ensure_ascii=False, indent=2) + "\n")


if __name__ == "__main__":
    main()
