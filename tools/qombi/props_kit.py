#!/usr/bin/env python3
"""Writes the QOMBI prop kit templates (content/data/templates/pf_qombi*.json and
the fragment sets) and, with --fixtures DIR, the prop fixture levels of the
test pack. Deterministic; run by hand after a change, the outputs are kept."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kit_parts import mesh  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEMPLATES = os.path.join(ROOT, "content", "data", "templates")

L = {"Default": 0, "RopeNode": 7, "PlayerModel": 8, "Ground": 9, "Enemy": 10, "LinkPoint": 11,
     "DeadZone": 12, "Animal": 13, "Damaged": 14, "Middle": 15}
PLANE = 8 | 16 | 32  # freeze z position, x and y rotations


def body(mass=1, constraints=PLANE, **kw):
    b = {"type": "Rigidbody", "mass": mass, "constraints": constraints}
    b.update(kw)
    return b


def link_point(y):
    return {"name": "LinkPoint", "layer": L["LinkPoint"], "tag": "normal_linkPoint", "position": [0, y, 0],
            "components": [body(0.2, PLANE, drag=0.5),
                           {"type": "FixedJoint", "connectedBody": ".."}],
            "children": [mesh("Ring", "sphere", (0.3, 0.3, 0.3), "#8D6E63")]}


def prop(name, tag, layer, collider, connector, meshes, link_y=None, extra=None, children=None, mass=1):
    comps = [body(mass), collider, connector, {"type": "qombi::MyCollisionComp"}]
    comps += extra or []
    kids = list(meshes)
    if link_y is not None:
        kids.append(link_point(link_y))
    kids += children or []
    return {"name": name, "tag": tag, "layer": L[layer], "components": comps, "children": kids}


def box(x, y, z=1, trigger=False):
    c = {"type": "BoxCollider", "size": [x, y, z]}
    if trigger:
        c["isTrigger"] = True
    return c


def sphere(r, trigger=False):
    c = {"type": "SphereCollider", "radius": r}
    if trigger:
        c["isTrigger"] = True
    return c


def conn(t, **kw):
    c = {"type": "qombi::" + t}
    c.update(kw)
    return c


def clip_state(name, length, track_path, prop, keys, wrap="clamp"):
    return {"name": name, "clip": {"name": name, "wrap": wrap, "length": length,
                                   "tracks": [{"path": track_path, "property": prop, "keys": keys}]}}


def animator(default, states):
    return {"type": "Animator", "controller": {"layer": "Base Layer", "default": default, "states": states}}


def fragments(name, pieces, color, size):
    kids = []
    for i, (x, y) in enumerate(pieces):
        kids.append({"name": "Piece%d" % i, "layer": L["Default"], "position": [x, y, 0],
                     "components": [box(size[0], size[1], size[2])],
                     "children": [mesh("Mesh", "cube", size, color)]})
    return {"name": name, "components": [{"type": "qombi::BrickExplodeEffect"}], "children": kids}


def kit():
    t = {}
    t["pf_qombiBrick"] = prop("Brick", "basic_brick", "Ground", box(2.4, 0.9), conn(
        "FallableBaseBrickConnector", m_objLinkPoint="LinkPoint"),
        [mesh("Mesh", "cube", (2.4, 0.9, 1), "#B5543C"), mesh("Band", "cube", (2.42, 0.12, 1.02), "#8E3B2A")], 0.6)
    # The bomb touches as a trigger: whatever reaches it sets it off (a solid
    # shape would kill the hero before the trigger line could run).
    t["pf_qombiBomb"] = prop("Bomb", "bomb", "DeadZone", sphere(0.7, True), conn(
        "FallableBombConnector", m_objLinkPoint="LinkPoint"),
        [mesh("Mesh", "sphere", (1.2, 1.2, 1.2), "#263238"), mesh("Fuse", "cylinder", (0.18, 0.15, 0.18), "#C0A060", (0, 0.7, 0)),
         mesh("Spark", "sphere", (0.25, 0.25, 0.25), "#FFB300", (0, 0.95, 0))], 1.0)
    t["pf_qombiIronWeight"] = prop("IronWeight", "tietuo", "DeadZone", box(1.6, 1.2), conn(
        "FallableTieTuoRopeConnector", m_objLinkPoint="LinkPoint"),
        [mesh("Mesh", "cube", (1.6, 1.2, 1), "#455A64"), mesh("Top", "cube", (0.8, 0.3, 0.8), "#37474F", (0, 0.7, 0)),
         mesh("Label", "cube", (0.9, 0.4, 0.05), "#CFD8DC", (0, 0, -0.52))], 0.9, mass=5)
    t["pf_qombiSpikedIron"] = prop("SpikedIron", "tie_ci", "DeadZone", box(1.6, 1.2), conn(
        "FallableTieCiConnector", m_objLinkPoint="LinkPoint"),
        [mesh("Mesh", "cube", (1.6, 1.0, 1), "#546E7A")] +
        [mesh("Spike%d" % i, "cube", (0.3, 0.3, 0.3), "#ECEFF1", (-0.6 + 0.4 * i, -0.6, 0), (0, 0, 45)) for i in range(4)],
        0.8, mass=3)
    t["pf_qombiWoodSpikes"] = prop("WoodSpikes", "fallable_muci", "Ground", box(2.4, 0.6), conn(
        "FallableMuCiConnector", m_objLinkPoint="LinkPoint", m_tDeadZone="Spikes"),
        [mesh("Mesh", "cube", (2.4, 0.6, 1), "#8D6E63")], 0.6,
        children=[{"name": "Spikes", "tag": "trip_2", "layer": L["DeadZone"], "position": [0, -0.5, 0],
                   "components": [box(2.2, 0.4, 1, True), {"type": "qombi::MyCollisionComp"}],
                   "children": [mesh("S%d" % i, "cube", (0.28, 0.28, 0.28), "#D7CCC8", (-0.9 + 0.45 * i, 0, 0), (0, 0, 45))
                                for i in range(5)]}])
    for n, tag, c in (("1", "fallable_trip_1", "FallableTripRopeConnector_1"), ("2", "fallable_trip_2", "FallableTripRopeConnector_2")):
        t["pf_qombiTrip" + n] = prop("Trip" + n, tag, "Default", box(2, 0.5), conn(c, m_objLinkPoint="LinkPoint"),
                                     [mesh("Mesh", "cube", (2, 0.3, 1), "#78909C")] +
                                     [mesh("T%d" % i, "cube", (0.25, 0.25, 0.25), "#ECEFF1", (-0.75 + 0.5 * i, 0.25, 0), (0, 0, 45))
                                      for i in range(4)], 0.5)
    spring_anim = animator("待机", [
        clip_state("待机", 1, "Coil", "scale", [[0, [0.9, 0.3, 0.9]], [1, [0.9, 0.3, 0.9]]], "loop"),
        clip_state("弹起", 0.4, "Coil", "scale", [[0, [0.9, 0.15, 0.9]], [0.15, [0.9, 0.55, 0.9]], [0.4, [0.9, 0.3, 0.9]]])])
    for name, tag, c, w in (("Spring", "spring_1", "FallableSpringConnector", 1.6),
                            ("BigSpring", "big_spring", "FallableBigSpringConnector", 2.6)):
        t["pf_qombi" + name] = prop(name, tag, "Middle", box(w, 0.9), conn(c, m_objLinkPoint="LinkPoint"),
                                    [mesh("Base", "cube", (w, 0.25, 1), "#37474F", (0, -0.35, 0)),
                                     mesh("Coil", "cylinder", (0.9, 0.3, 0.9), "#B0BEC5", (0, 0.05, 0)),
                                     mesh("Pad", "cube", (w, 0.2, 1), "#E53935", (0, 0.4, 0))], 0.8, extra=[spring_anim])
    t["pf_qombiChickenLeg"] = prop("ChickenLeg", "chicken_leg", "Middle", sphere(0.5), conn(
        "FallableChickenLegConnector", m_objLinkPoint="LinkPoint"),
        [mesh("Meat", "sphere", (1.0, 0.8, 0.8), "#C46A2B"), mesh("Bone", "cylinder", (0.2, 0.25, 0.2), "#FFF8E1", (0, -0.6, 0))], 0.6)
    t["pf_qombiBasketball"] = prop("Basketball", "basketball", "Middle", sphere(0.55), conn(
        "BasketBallConnector", m_objLinkPoint="LinkPoint"),
        [mesh("Ball", "sphere", (1.1, 1.1, 1.1), "#F57C00"), mesh("Seam", "cube", (1.12, 0.06, 1.12), "#3E2723")], 0.8)
    t["pf_qombiGear"] = prop("Gear", "small_gear", "DeadZone", sphere(0.8), conn(
        "FallableGearConnector", m_objLinkPoint="LinkPoint"),
        [mesh("Disc", "cylinder", (1.6, 0.2, 1.6), "#9E9E9E", rot=(90, 0, 0))] +
        [mesh("Tooth%d" % i, "cube", (0.3, 0.3, 0.2), "#757575", (0.85 * [1, 0, -1, 0][i], 0.85 * [0, 1, 0, -1][i], 0))
         for i in range(4)], 0.0)
    box_anim = animator("待机", [clip_state("待机", 1, "Mesh", "scale", [[0, [1.4, 1.4, 1]], [1, [1.4, 1.4, 1]]], "loop"),
                                 clip_state("Broken", 0.5, "Mesh", "scale", [[0, [1.4, 1.4, 1]], [0.5, [1.8, 0.2, 1]]])])
    t["pf_qombiBox"] = prop("Box", "ebox", "Middle", box(1.4, 1.4), conn("FallableBoxConnector", m_objLinkPoint="LinkPoint"),
                            [mesh("Mesh", "cube", (1.4, 1.4, 1), "#A1887F")], 0.9, extra=[box_anim])
    t["pf_qombiBucket"] = prop("Bucket", "bucket", "Middle", box(1.2, 1.3), conn(
        "BreakerConnector", m_objLinkPoint="LinkPoint", m_psEffect="Splash"),
        [], 0.9, children=[
            {"name": "Model", "components": [animator("待机", [
                clip_state("待机", 1, "Mesh", "scale", [[0, [1.2, 0.65, 1]], [1, [1.2, 0.65, 1]]], "loop"),
                clip_state("bucket_broken", 0.4, "Mesh", "rotation", [[0, [0, 0, 0]], [0.4, [0, 0, 120]]])])],
             "children": [mesh("Mesh", "cylinder", (1.2, 0.65, 1), "#1E88E5"), mesh("Water", "cylinder", (1.0, 0.05, 0.8), "#81D4FA", (0, 0.62, 0))]},
            {"name": "Splash", "components": [{"type": "ParticleSystem", "duration": 1, "looping": False, "playOnAwake": False,
                                               "startLifetime": 0.8, "startSpeed": 5, "startSize": 0.3, "startColor": "#4FC3F7",
                                               "gravityModifier": 0.6, "rateOverTime": 0, "bursts": [[0, 40]], "coneAngle": 60,
                                               "randomSeed": 5}]}])
    t["pf_qombiDetonator"] = {"name": "DetonatorSet", "children": [
        {"name": "Detonator", "tag": "tb_controller", "layer": L["Middle"],
         "components": [box(1.4, 1.2, 1, True), {"type": "qombi::TBController", "m_DTAnim": "Detonator"},
                        {"type": "qombi::DT_Anim", "m_objPack": "Detonator/Light"}, {"type": "qombi::MyCollisionComp"}],
         "children": [mesh("Box", "cube", (1.4, 0.8, 1), "#6D4C41", (0, -0.2, 0)),
                      mesh("Plunger", "cube", (0.2, 0.6, 0.2), "#BDBDBD", (0, 0.5, 0)),
                      mesh("Handle", "cube", (0.9, 0.15, 0.3), "#212121", (0, 0.8, 0)),
                      mesh("Light", "sphere", (0.35, 0.35, 0.35), "#FF1744", (0.5, 0.35, -0.4))]},
        {"name": "TBBomb", "tag": "tb_bomb", "layer": L["Middle"], "position": [6, 0, 0],
         "components": [box(1.4, 1.0, 1), {"type": "qombi::TBBomb"}, {"type": "qombi::MyCollisionComp"}],
         "children": [mesh("Stick%d" % i, "cylinder", (0.4, 0.5, 0.4), "#D32F2F", (-0.45 + 0.45 * i, 0, 0)) for i in range(3)] +
                     [mesh("Tape", "cube", (1.4, 0.2, 0.5), "#212121")]}]}
    t["pf_qombiSaw"] = {"name": "Saw", "tag": "saw", "layer": L["DeadZone"],
                        "components": [body(1), sphere(1.0), {"type": "qombi::MyCollisionComp"}],
                        "children": [{"name": "Blade", "rotation": [90, 0, 0], "scale": [2, 0.1, 2],
                                      "components": [{"type": "MeshFilter", "mesh": "cylinder"},
                                                     {"type": "MeshRenderer", "color": "#CFD8DC"},
                                                     {"type": "qombi::SawAnim", "meshRenderer": "Blade"}]},
                                     mesh("Hub", "sphere", (0.5, 0.5, 0.5), "#455A64"), link_point(1.2)]}
    t["pf_qombiBoardVert"] = prop("BoardVert", "new_rb_1", "Ground", box(0.6, 4), conn("RB1_Connector", m_objLinkPoint="LinkPoint"),
                                  [mesh("Mesh", "cube", (0.6, 4, 1), "#C8A165"),
                                   mesh("Grain", "cube", (0.62, 0.08, 1.02), "#9C7A45", (0, 1, 0))], 2.2,
                                  extra=[{"type": "qombi::ExplodableV2", "m_ExplodeType": 1}],
                                  children=[{"name": "破碎", "position": [0, 0, 0]}])
    t["pf_qombiBoardHor"] = prop("BoardHor", "new_rb_1", "Ground", box(4, 0.6), conn("RB1_Connector", m_objLinkPoint="LinkPoint"),
                                 [mesh("Mesh", "cube", (4, 0.6, 1), "#C8A165"),
                                  mesh("Grain", "cube", (0.08, 0.62, 1.02), "#9C7A45", (1, 0, 0))], 0.5,
                                 extra=[{"type": "qombi::ExplodableV2", "m_ExplodeType": 2}])
    t["pf_brickEffet_vert"] = fragments("BrickEffetVert", [(x, y) for y in (-1.5, -0.75, 0, 0.75, 1.5) for x in (-0.15, 0.15)],
                                        "#B8894D", (0.3, 0.7, 1))
    t["pf_brickEffet_hor"] = fragments("BrickEffetHor", [(x, y) for x in (-1.5, -0.75, 0, 0.75, 1.5) for y in (-0.15, 0.15)],
                                       "#B8894D", (0.7, 0.3, 1))
    t["pf_brickSpring"] = fragments("BrickSpring", [(-0.5, 0), (0.5, 0), (0, 0.4)], "#B0BEC5", (0.5, 0.3, 0.8))
    t["pf_boomEffect"] = {"name": "BoomEffect", "children": [
        {"name": "Fire", "components": [{"type": "ParticleSystem", "duration": 1, "looping": False, "playOnAwake": False,
                                         "startLifetime": 0.7, "startSpeed": 9, "startSize": 1.0, "startColor": "#FF9100",
                                         "rateOverTime": 0, "bursts": [[0, 60]], "coneAngle": 180, "sizeOverLifetimeEnd": 2.2,
                                         "colorOverLifetimeEnd": "#FF174400", "randomSeed": 11}]},
        {"name": "Smoke", "components": [{"type": "ParticleSystem", "duration": 1, "looping": False, "playOnAwake": False,
                                          "startLifetime": 1.4, "startSpeed": 4, "startSize": 1.4, "startColor": "#616161",
                                          "gravityModifier": -0.1, "rateOverTime": 0, "bursts": [[0, 30]], "coneAngle": 180,
                                          "sizeOverLifetimeEnd": 2.5, "randomSeed": 13}]}]}
    # Cannons on ropes: the hanging cannon lets go and lands on "brick_1"; the
    # breakable turret breaks in a blast ("Broken"), detaches its link point,
    # falls on "Damaged" and lands.
    def cannon(name, breakable):
        canno = conn("CannoV2", objShootPoint="Muzzle", m_bBroken=breakable)
        extra = [canno]
        if breakable:
            extra += [{"type": "qombi::ExplodableV2", "m_ExplodeType": 4},
                      animator("Idle", [clip_state("Idle", 1, "Base", "scale", [[0, [1.6, 1.6, 1.2]], [1, [1.6, 1.6, 1.2]]], "loop"),
                                        clip_state("Broken", 0.5, "Base", "scale", [[0, [1.6, 1.6, 1.2]], [0.5, [2.0, 0.3, 1.2]]])])]
        return prop(name, "canno", "Ground", box(1.6, 1.6, 1.2), conn("FallableCannoConnector", m_objLinkPoint="LinkPoint"),
                    [mesh("Base", "cube", (1.6, 1.6, 1.2), "#7B241C" if breakable else "#424949"),
                     mesh("Barrel", "cube", (1.2, 0.45, 0.45), "#17202A", (0.8, 0.6, 0), (0, 0, 36.87))],
                    1.1, extra, [{"name": "Muzzle", "position": [1.6, 1.2, 0]}], 2)
    t["pf_qombiHangingCannon"] = cannon("HangingCannon", False)
    t["pf_qombiBreakableTurret"] = cannon("BreakableTurret", True)
    return t


def write(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    for name, doc in kit().items():
        write(os.path.join(TEMPLATES, name + ".json"), doc)
    if len(sys.argv) == 3 and sys.argv[1] == "--fixtures":
        import props_fixtures
        props_fixtures.write_all(sys.argv[2], write)


if __name__ == "__main__":
    main()
