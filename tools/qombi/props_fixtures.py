"""The prop fixture levels of the test pack tests/fixtures/qombi_cast_props:
small rooms, each showing one behaviour of the props, laid over as levels
30 and up (written by props_kit.py --fixtures DIR)."""
import json
import os

from kit_parts import mesh

GROUND, MIDDLE, DEADZONE = 9, 15, 12


def anchor(name, x, y):
    return {"name": name, "position": [x, y, 0],
            "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                           {"type": "CharacterJoint", "axis": [0, 0, 1], "swingAxis": [0, 1, 0], "lowTwistLimit": -90,
                            "highTwistLimit": 90, "swing1Limit": 90, "swing2Limit": 90}],
            "children": [mesh("Cap", "sphere", (0.45, 0.45, 0.45), "#85929E")]}


def rope(name, fix, target, hero=False):
    return {"name": name, "components": [
        {"type": "qombi::Rope", "m_fixTransform": fix, "m_targetTransform": target, "m_linkedType": 0 if hero else 2,
         "lineRenderer": name},
        {"type": "LineRenderer", "startWidth": 0.18, "endWidth": 0.18, "startColor": "#B07A3C", "endColor": "#B07A3C"},
        {"type": "qombi::RopeNodeCfg", "mass": 0.1, "drag": 1, "angularDrag": 0.1, "playerLinkPointMass": 1,
         "sliced_drag": 0.2}]}


def block(name, tag, x, y, w, h, color, ground=None, layer=GROUND):
    comps = [{"type": "BoxCollider", "size": [w, h, 2]}]
    if ground:
        comps.append(dict({"type": "qombi::MyGround"}, **ground))
    return {"name": name, "layer": layer, "tag": tag, "position": [x, y, 0], "components": comps,
            "children": [mesh("Mesh", "cube", (w, h, 2), color)]}


def kit(template, name, x, y, comps=None):
    n = {"template": template, "name": name, "position": [x, y, 0]}
    if comps:
        n["components"] = comps
    return n


def level(comment, children, hero_at, hero_ropes):
    kids = [{"template": "pf_qombiRoom"},
            block("Floor", "brick_1", 0, 7, 26, 4, "#5C3B28", {"m_ToPlayer": 2, "m_tTarget": "Exit"}),
            {"name": "Exit", "position": [7, 10.5, 0]},
            {"template": "pf_qombiHero", "position": list(hero_at) + [0]}]
    for i, (ax, ay) in enumerate(hero_ropes):
        kids.append(anchor("HeroAnchor%d" % i, ax, ay))
        kids.append(rope("HeroRope%d" % i, "HeroAnchor%d" % i, "Hero/LinkPoint", True))
    return {"name": "Level", "comment": comment,
            "components": [{"type": "qombi::Stage", "m_lstMainColorObj": ["Room/WallL/Mesh", "Room/WallR/Mesh"]}],
            "children": kids + children}


def levels():
    out = {}
    # 30: two iron weights: one lands on a wall block (nothing), one on the floor ("brick_1").
    out[30] = level("Iron weights: WeightA falls on a wall block and keeps its ropes; WeightB lands on the floor, lets go and stops colliding.", [
        block("WallBlock", "wall", -4, 11, 3, 4, "#8D8D8D"),
        kit("pf_qombiIronWeight", "WeightA", -4, 20), anchor("AnchorA", -4, 24), rope("RopeA", "AnchorA", "WeightA/LinkPoint"),
        kit("pf_qombiIronWeight", "WeightB", 3, 20), anchor("AnchorB", 3, 24), rope("RopeB", "AnchorB", "WeightB/LinkPoint"),
    ], (-7, 30), [(-7, 36)])
    # 31: a bomb tied by three ropes under the hero; a second bomb 3 to its right.
    out[31] = level("A bomb held by three ropes under the hero: he drops on it, dies; it cuts two ropes, blows and hides; Bomb2 stays.", [
        kit("pf_qombiBomb", "Bomb", 0, 19), anchor("AnchorA", -4, 24), anchor("AnchorB", 0, 25), anchor("AnchorC", 4, 24),
        rope("RopeA", "AnchorA", "Bomb/LinkPoint"), rope("RopeB", "AnchorB", "Bomb/LinkPoint"), rope("RopeC", "AnchorC", "Bomb/LinkPoint"),
        kit("pf_qombiBomb", "Bomb2", 3.2, 17.5), anchor("Anchor2", 3.2, 21), rope("Rope2", "Anchor2", "Bomb2/LinkPoint"),
    ], (0, 27), [(0, 34)])
    # 32: the hero walks through a detonator; its bomb breaks a vertical board beside it.
    out[32] = level("A detonator on the hero's way: he walks through it and pauses; an iron weight dropped on it within the delay sets nothing off; its bomb (far right) breaks the vertical board beside it.", [
        kit("pf_qombiDetonator", "DetonatorSet", -3, 9.6),
        kit("pf_qombiBoardVert", "Board", 5.2, 11),
        kit("pf_qombiIronWeight", "Weight", -2.5, 14.8), anchor("WeightAnchor", -2.5, 18.5),
        rope("WeightRope", "WeightAnchor", "Weight/LinkPoint"),
    ], (-7, 20), [(-7, 26)])
    # 33: a Path spring under the dropping hero throws him onto m_tPlayerPos2, then he walks on.
    out[33] = level("A Path spring under the hero: he drops on it, flies over the wall block to Pos2 and walks on to the exit.", [
        kit("pf_qombiSpring", "Spring", -6, 9.5, [{"type": "qombi::SpringV2", "m_PlayerMoveType": 1, "m_tPlayerPos1": "Pos1",
                                                   "m_tPlayerPos2": "Pos2", "m_PlayerTotalTime": 1.2}]),
        {"name": "Pos1", "position": [-2, 22, 0]}, {"name": "Pos2", "position": [2.5, 10.6, 0]},
        block("WallBlock", "wall", -2.5, 12, 1.5, 6, "#8D8D8D"),
    ], (-6, 21), [(-6, 27)])
    # 34: a spring dropped on the hanging hero does nothing.
    out[34] = level("A spring dropped on the hanging hero: nothing happens, he hangs on.", [
        kit("pf_qombiSpring", "Spring", 0, 27, [{"type": "qombi::SpringV2", "m_PlayerMoveType": 1, "m_tPlayerPos1": "Pos1",
                                                 "m_tPlayerPos2": "Pos2"}]),
        anchor("SpringAnchor", 0, 31), rope("SpringRope", "SpringAnchor", "Spring/LinkPoint"),
        {"name": "Pos1", "position": [0, 30, 0]}, {"name": "Pos2", "position": [4, 11, 0]},
    ], (0, 20), [(-4, 26), (4, 26)])
    # 35: every prop of the kit, hanging or standing, for a picture.
    hang = [("pf_qombiBrick", -7, 27), ("pf_qombiBomb", -3.5, 27), ("pf_qombiIronWeight", 0, 27), ("pf_qombiSpikedIron", 3.5, 27),
            ("pf_qombiWoodSpikes", 7, 27), ("pf_qombiChickenLeg", -7, 21), ("pf_qombiBasketball", -3.5, 21),
            ("pf_qombiGear", 0, 21), ("pf_qombiBox", 3.5, 21), ("pf_qombiBucket", 7, 21),
            ("pf_qombiTrip1", -6, 15.5), ("pf_qombiBoardHor", 0, 15.5)]
    kids = []
    for i, (tpl, x, y) in enumerate(hang):
        name = tpl[len("pf_qombi"):]
        kids += [kit(tpl, name, x, y), anchor("Anchor%d" % i, x, y + 3.4), rope("Rope%d" % i, "Anchor%d" % i, name + "/LinkPoint")]
    kids += [block("Shelf", "shelve_1", 6, 15.5, 4, 0.8, "#6D4C41"),
             kit("pf_qombiSpring", "Spring", -7.5, 9.5), kit("pf_qombiBigSpring", "BigSpring", -4.5, 9.5),
             kit("pf_qombiDetonator", "DetonatorSet", -1.5, 9.6), kit("pf_qombiBoardVert", "BoardVert", 8.5, 11),
             kit("pf_qombiSaw", "Saw", 6, 18.5), kit("pf_qombiTrip2", "Trip2", 6, 16.3)]
    out[35] = level("The prop kit: every prop hanging on its rope or standing, the hero out of the way.", kids, (8.3, 33), [(8.3, 38)])
    # 36: props missing their references: each is logged when the level starts and stays idle; the hero still wins.
    out[36] = level("Props missing their references: a Path spring without points, a detonator without its bomb, a saw without waypoints, a vertical board without its marker child; each is logged at the start and idles, the hero wins.", [
        kit("pf_qombiSpring", "Spring", -2, 9.5, [{"type": "qombi::SpringV2", "m_PlayerMoveType": 1}]),
        {"name": "LoneDetonator", "position": [2, 9.6, 0], "children": [
            {"name": "Detonator", "tag": "tb_controller", "layer": MIDDLE,
             "components": [{"type": "BoxCollider", "size": [1.4, 1.2, 1], "isTrigger": True}, {"type": "qombi::TBController"},
                            {"type": "qombi::MyCollisionComp"}],
             "children": [mesh("Box", "cube", (1.4, 0.8, 1), "#6D4C41", (0, -0.2, 0))]}]},
        kit("pf_qombiSaw", "Saw", 4, 24, [{"type": "qombi::SawConnector", "m_objLinkPoint": "Saw/LinkPoint"}]),
        anchor("SawAnchor", 4, 28.6), rope("SawRope", "SawAnchor", "Saw/LinkPoint"),
        block("Ledge", "shelve_1", 4, 19, 3.5, 0.8, "#6D4C41"),
    ], (-7, 20), [(-7, 26)])
    # 37: a grenadier throws about once a second until an iron weight cut loose above it kills it.
    out[37] = level("A grenadier throwing about once a second under a hanging iron weight: cut loose, the weight kills it and the throws stop.", [
        kit("pf_qombiGrenadier", "Grenadier", -6, 9),
        kit("pf_qombiIronWeight", "Weight", -6, 20), anchor("WeightAnchor", -6, 24), rope("WeightRope", "WeightAnchor", "Weight/LinkPoint"),
    ], (7, 30), [(7, 36)])
    # 38: props and actors together, for a picture: animals and enemies under hanging props.
    kids = []
    for i, (tpl, x) in enumerate([("pf_qombiBomb", -7), ("pf_qombiIronWeight", -3.5), ("pf_qombiChickenLeg", 0),
                                  ("pf_qombiBrick", 3.5), ("pf_qombiSpikedIron", 7)]):
        name = tpl[len("pf_qombi"):]
        kids += [kit(tpl, name, x, 23), anchor("Anchor%d" % i, x, 26.4), rope("Rope%d" % i, "Anchor%d" % i, name + "/LinkPoint")]
    kids += [block("Shelf", "shelve_1", 4, 16, 8, 0.8, "#6D4C41"),
             kit("pf_qombiGunman", "Gunman", 2, 16.4), kit("pf_qombiTurret", "Turret", 6.5, 16.4),
             kit("pf_qombiDog", "Dog", -7, 9), kit("pf_qombiTiger", "Tiger", -3, 9), kit("pf_qombiBear", "Bear", 1, 9),
             kit("pf_qombiSpring", "Spring", 4.5, 9.5), kit("pf_qombiGrenadier", "Grenadier", 7.5, 9)]
    # Walls keep the animals apart: each stays idle where it stands.
    kids += [block("Wall%d" % i, "wall", x, 11, 0.5, 4, "#8D8D8D") for i, x in enumerate([-5, -1, 3, 6])]
    out[38] = level("Props and actors together: a dog, a tiger, a bear, a gunman, a turret and a grenadier under hanging props; a picture.", kids, (-7.5, 33), [(-7.5, 38)])
    return out


def write_all(out_dir, write):
    lv_dir = os.path.join(out_dir, "levels")
    os.makedirs(lv_dir, exist_ok=True)
    assets = []
    for n, doc in sorted(levels().items()):
        f = "props_%d.prefab" % n
        write(os.path.join(lv_dir, f), doc)
        assets.append({"key": "Assets/GameMain/QOMBI/RescueGame/levels_v2/new_lv_%d.prefab" % n, "file": f, "type": "template"})
    write(os.path.join(out_dir, "packs.json"), {
        "comment": "The props' fixture levels (written by tools/qombi/props_kit.py --fixtures): laid over as levels 30 and up.",
        "groups": [{"name": "qombi", "remote": True, "dir": "levels", "assets": assets}]})
