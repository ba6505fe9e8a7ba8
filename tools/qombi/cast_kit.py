"""Building blocks of the QOMBI cast: the actor templates (animals, enemies,
traps, bullets) drawn with the engine's primitive meshes, and the pieces a
level is made of (floors, shelves, walls, the hanging hero, ropes).

make_cast.py writes the templates into content/data/templates and the cast
fixture levels into tests/fixtures/qombi_cast; both are committed, so the
build reads them as they are."""

import json

import kit_parts

GROUND, ENEMY, DEADZONE, ANIMAL, MIDDLE, PLAYER = 9, 10, 12, 13, 15, 8
FROZEN_2D = 120  # position z and every rotation


def mesh(name, pos, scale, color, kind="cube", rot=None, shadows=True):
    return kit_parts.mesh(name, kind, scale, color, pos, rot, shadows)


def clip(name, length, tracks, wrap="loop"):
    return {"name": name, "wrap": wrap, "length": length,
            "tracks": [{"path": p, "property": prop, "keys": keys} for p, prop, keys in tracks]}


def animator(states, default):
    return {"type": "Animator", "controller": {"layer": "Base Layer", "default": default,
                                               "states": [{"name": n, "clip": c} for n, c in states]}}


def blood(name="Blood", pos=(0, 1, 0), color="#C0392B", count=36):
    return {"name": name, "position": list(pos), "components": [{
        "type": "ParticleSystem", "duration": 1, "looping": False, "playOnAwake": False,
        "startLifetime": 0.8, "startSpeed": 5, "startSize": 0.3, "startColor": color,
        "gravityModifier": 0.8, "rateOverTime": 0, "bursts": [[0, count]], "coneAngle": 80,
        "sizeOverLifetimeEnd": 0.3, "randomSeed": 11}]}


# ---------------------------------------------------------------- animals

def quad_legs(xs, y, h, color, z=0.32, w=0.28):
    out = []
    for i, x in enumerate(xs):
        for j, zz in enumerate((-z, z)):
            out.append(mesh("Leg%d%d" % (i, j), (x, y, zz), (w, h, w), color))
    return out


def animal_states(kind, idle, run_name, eat, legs_path="Model"):
    """Clips of a four-legged animal: breathing, running (the model bobs and
    leans), biting (a lunge), eating (the head dips) and falling on its back."""
    bob = [("Model", "position", [[0, [0, 0, 0]], [0.15, [0, 0.15, 0]], [0.3, [0, 0, 0]]]),
           ("Model", "rotation", [[0, [0, 0, -4]], [0.15, [0, 0, 4]], [0.3, [0, 0, -4]]])]
    breathe = [("Model", "scale", [[0, [1, 1, 1]], [0.8, [1, 1.04, 1]], [1.6, [1, 1, 1]]]),
               ("Model", "position", [[0, [0, 0, 0]]]), ("Model", "rotation", [[0, [0, 0, 0]]])]
    lunge = [("Model", "position", [[0, [0, 0, 0]], [0.15, [0.6, 0.2, 0]], [0.5, [0, 0, 0]]]),
             ("Model", "rotation", [[0, [0, 0, 0]], [0.15, [0, 0, 10]], [0.5, [0, 0, 0]]])]
    eatc = [("Model", "rotation", [[0, [0, 0, 0]], [0.3, [0, 0, -12]], [0.6, [0, 0, 0]]]),
            ("Model", "position", [[0, [0, 0, 0]]])]
    # rolls onto its side, towards the camera
    fall = [("Model", "rotation", [[0, [0, 0, 0]], [0.4, [-90, 0, 0]]]),
            ("Model", "position", [[0, [0, 0, 0]], [0.4, [0, 0.45, 0]]])]
    states = [(idle, clip(kind + "_idle", 1.6, breathe)),
              (run_name, clip(kind + "_run", 0.3, bob)),
              ("攻击", clip(kind + "_bite", 0.5, lunge, "clamp")),
              (eat, clip(kind + "_eat", 0.6, eatc)),
              ("倒地", clip(kind + "_fall", 0.4, fall, "clamp"))]
    return states


def dog():
    fur, dark = "#C68642", "#7B4A1E"
    model = {"name": "Model", "children": [
        mesh("Body", (0, 0.85, 0), (1.7, 0.7, 0.75), fur),
        mesh("Head", (1.05, 1.25, 0), (0.7, 0.6, 0.6), fur),
        mesh("Snout", (1.5, 1.12, 0), (0.35, 0.3, 0.4), "#E0B080"),
        mesh("Nose", (1.7, 1.2, 0), (0.12, 0.12, 0.16), "#222222"),
        mesh("EarL", (0.95, 1.62, -0.22), (0.18, 0.3, 0.12), dark),
        mesh("EarR", (0.95, 1.62, 0.22), (0.18, 0.3, 0.12), dark),
        mesh("Eye", (1.3, 1.35, -0.31), (0.1, 0.1, 0.05), "#111111", "sphere"),
        mesh("Collar", (0.7, 1.0, 0), (0.15, 0.5, 0.8), "#D63031"),
        mesh("Tail", (-1.0, 1.1, 0), (0.5, 0.14, 0.14), dark, rot=(0, 0, 35)),
    ] + quad_legs((-0.6, 0.6), 0.3, 0.6, dark)}
    return {"name": "Dog", "layer": ANIMAL, "tag": "dog", "components": [
        {"type": "qombi::Dog", "m_PsDogBlood": "Blood"},
        {"type": "Rigidbody", "mass": 1, "constraints": FROZEN_2D},
        {"type": "BoxCollider", "size": [2.2, 1.5, 1], "center": [0, 0.75, 0]},
        {"type": "qombi::MyCollisionComp"},
        animator(animal_states("dog", "待机", "跑", "啃肉"), "待机")],
        "children": [model, blood(pos=(0, 1, -0.5))]}


def stripes(n, x0, dx, y, h, z):
    return [mesh("Stripe%d" % i, (x0 + i * dx, y, 0), (0.14, h, z), "#2D1B0E") for i in range(n)]


def tiger():
    fur = "#E67E22"
    model = {"name": "Model", "children": [
        mesh("Body", (0, 0.95, 0), (2.6, 0.95, 0.9), fur),
        mesh("Belly", (0, 0.62, 0), (2.2, 0.25, 0.8), "#FDEBD0"),
        mesh("Head", (1.6, 1.35, 0), (0.9, 0.85, 0.8), fur),
        mesh("Muzzle", (2.1, 1.2, 0), (0.3, 0.4, 0.55), "#FDEBD0"),
        mesh("Nose", (2.27, 1.35, 0), (0.1, 0.12, 0.2), "#C0392B"),
        mesh("EarL", (1.45, 1.85, -0.28), (0.25, 0.25, 0.12), fur),
        mesh("EarR", (1.45, 1.85, 0.28), (0.25, 0.25, 0.12), fur),
        mesh("Eye", (1.85, 1.5, -0.41), (0.12, 0.1, 0.05), "#1E8449", "sphere"),
        mesh("Tail", (-1.6, 1.3, 0), (0.9, 0.16, 0.16), fur, rot=(0, 0, 30)),
    ] + stripes(5, -0.9, 0.45, 1.0, 0.97, 0.92) + quad_legs((-0.85, 0.85), 0.3, 0.6, fur, z=0.3, w=0.32)}
    return {"name": "Tiger", "layer": ANIMAL, "tag": "tiger", "components": [
        {"type": "qombi::Tiger", "m_PsTigerBlood": "Blood"},
        {"type": "Rigidbody", "mass": 2, "constraints": FROZEN_2D},
        {"type": "CapsuleCollider", "radius": 0.75, "height": 3.6, "direction": 0, "center": [0, 0.75, 0]},
        {"type": "qombi::MyCollisionComp"},
        animator(animal_states("tiger", "待机", "跑", "啃肉"), "待机")],
        "children": [model, blood(pos=(0, 1.1, -0.6))]}


def bear():
    fur = "#6E4B2A"
    model = {"name": "Model", "children": [
        mesh("Body", (0, 1.15, 0), (2.4, 1.3, 1.1), fur),
        mesh("Head", (1.45, 1.7, 0), (1.0, 0.95, 0.95), fur),
        mesh("Muzzle", (1.98, 1.55, 0), (0.3, 0.42, 0.5), "#C9A27A"),
        mesh("Nose", (2.15, 1.7, 0), (0.1, 0.14, 0.2), "#111111"),
        mesh("EarL", (1.3, 2.22, -0.35), (0.3, 0.3, 0.15), fur, "sphere"),
        mesh("EarR", (1.3, 2.22, 0.35), (0.3, 0.3, 0.15), fur, "sphere"),
        mesh("Eye", (1.75, 1.85, -0.48), (0.12, 0.12, 0.05), "#111111", "sphere"),
        mesh("Belly", (0.1, 0.95, -0.45), (1.4, 0.8, 0.2), "#A47C52"),
    ] + quad_legs((-0.75, 0.75), 0.35, 0.7, "#4E3420", z=0.35, w=0.42)}
    return {"name": "Bear", "layer": ANIMAL, "tag": "bear", "components": [
        {"type": "qombi::BearV2", "m_PsBearBlood": "Blood"},
        {"type": "Rigidbody", "mass": 3, "constraints": FROZEN_2D},
        {"type": "CapsuleCollider", "radius": 0.95, "height": 3.4, "direction": 0, "center": [0, 0.95, 0]},
        {"type": "qombi::MyCollisionComp"},
        animator(animal_states("bear", "待机", "走", "啃肉"), "待机")],
        "children": [model, blood(pos=(0, 1.2, -0.7))]}


def crocodile():
    skin = "#27AE60"
    jaw_open = [("Model/Jaw", "rotation", [[0, [0, 0, 0]], [0.15, [0, 0, 35]], [0.4, [0, 0, 0]]])]
    idle = [("Model", "scale", [[0, [1, 1, 1]], [1, [1, 1.05, 1]], [2, [1, 1, 1]]]),
            ("Model/Jaw", "rotation", [[0, [0, 0, 0]]]), ("Model", "rotation", [[0, [0, 0, 0]]])]
    dead = [("Model", "rotation", [[0, [0, 0, 0]], [0.5, [180, 0, 0]]])]
    teeth = [mesh("Tooth%d" % i, (0.6 + i * 0.3, 0.18, -0.3), (0.1, 0.18, 0.06), "#FFFFFF") for i in range(4)]
    model = {"name": "Model", "children": [
        mesh("Body", (0, 0.45, 0), (3.6, 0.75, 1.1), skin),
        mesh("Back", (-0.2, 0.88, 0), (2.8, 0.15, 0.6), "#1E8449"),
        mesh("EyeL", (1.0, 0.95, -0.3), (0.25, 0.25, 0.25), "#F4D03F", "sphere"),
        mesh("EyeR", (1.0, 0.95, 0.3), (0.25, 0.25, 0.25), "#F4D03F", "sphere"),
        mesh("Tail", (-2.2, 0.35, 0), (1.0, 0.4, 0.6), skin),
        {"name": "Jaw", "position": [0.4, 0.55, 0], "children": [
            mesh("Upper", (0.9, 0.12, 0), (1.8, 0.3, 0.95), skin)] + teeth},
    ]}
    return {"name": "Crocodile", "layer": ANIMAL, "tag": "crocoidle", "components": [
        {"type": "qombi::CrocodileV2", "m_tStart": "Start"},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "constraints": FROZEN_2D},
        {"type": "BoxCollider", "size": [4, 1, 1.2], "center": [0, 0.5, 0]},
        {"type": "qombi::MyCollisionComp"},
        animator([("待机", clip("croc_idle", 2, idle)), ("张嘴", clip("croc_snap", 0.4, jaw_open, "clamp")),
                  ("倒地", clip("croc_dead", 0.5, dead, "clamp"))], "待机")],
        "children": [model, {"name": "Start", "position": [0, 1.0, 0]}, blood(pos=(0, 0.8, -0.6))]}


# ---------------------------------------------------------------- enemies

def figure(suit, skin, head_extra, hand_item):
    """A standing figure facing the camera (local −z) at identity."""
    return {"name": "Model", "children": [
        mesh("LegL", (-0.25, 0.55, 0), (0.32, 1.1, 0.35), "#2C3E50"),
        mesh("LegR", (0.25, 0.55, 0), (0.32, 1.1, 0.35), "#2C3E50"),
        mesh("Body", (0, 1.6, 0), (0.95, 1.1, 0.55), suit),
        mesh("Belt", (0, 1.1, -0.01), (0.97, 0.12, 0.57), "#111111"),
        mesh("Head", (0, 2.45, 0), (0.6, 0.62, 0.55), skin),
        mesh("EyeL", (-0.13, 2.52, -0.28), (0.09, 0.09, 0.04), "#111111", "sphere"),
        mesh("EyeR", (0.13, 2.52, -0.28), (0.09, 0.09, 0.04), "#111111", "sphere"),
        mesh("Brow", (0, 2.64, -0.28), (0.4, 0.06, 0.03), "#111111"),
        {"name": "ArmL", "position": [-0.62, 2.0, 0], "children": [mesh("Arm", (0, -0.45, 0), (0.26, 0.95, 0.3), suit)]},
        {"name": "ArmR", "position": [0.62, 2.0, 0], "children": [
            mesh("Arm", (0, -0.45, 0), (0.26, 0.95, 0.3), suit)] + hand_item},
    ] + head_extra}


def enemy_states(fire_states):
    idle = [("Model", "scale", [[0, [1, 1, 1]], [0.8, [1, 1.02, 1]], [1.6, [1, 1, 1]]]),
            ("Model/ArmR", "rotation", [[0, [0, 0, 0]]]), ("Model", "rotation", [[0, [0, 0, 0]]])]
    walk = [("Model/LegL", "rotation", [[0, [30, 0, 0]], [0.25, [-30, 0, 0]], [0.5, [30, 0, 0]]]),
            ("Model/LegR", "rotation", [[0, [-30, 0, 0]], [0.25, [30, 0, 0]], [0.5, [-30, 0, 0]]])]
    jump = [("Model", "position", [[0, [0, 0, 0]], [0.3, [0, 0.3, 0]]]),
            ("Model/ArmL", "rotation", [[0, [0, 0, 0]], [0.3, [0, 0, -120]]])]
    fall = [("Model", "rotation", [[0, [0, 0, 0]], [0.4, [-90, 0, 0]]]),
            ("Model", "position", [[0, [0, 0, 0]], [0.4, [0, 0.3, 0]]])]
    states = [("待机", clip("enemy_idle", 1.6, idle)), ("跳", clip("enemy_jump", 0.3, jump, "clamp")),
              ("走", clip("enemy_walk", 0.5, walk)), ("倒地", clip("enemy_fall", 0.4, fall, "clamp"))]
    for name, zrot in fire_states:
        states.append((name, clip("enemy_fire%d" % len(states), 0.5, [
            ("Model/ArmR", "rotation", [[0, [0, 0, 0]], [0.1, [0, 0, zrot]], [0.5, [0, 0, zrot]]])], "clamp")))
    return states


def enemy(name, cls, suit, skin, head_extra, hand, fire_states, tag="enemy_1", extra=None, children=None,
          comp_extra=None):
    comp = {"type": "qombi::" + cls, "m_leftPs": "LeftPs"}
    comp.update(comp_extra or {})
    return {"name": name, "layer": ENEMY, "tag": tag, "components": [
        comp,
        {"type": "Rigidbody", "mass": 1, "constraints": FROZEN_2D},
        {"type": "CapsuleCollider", "radius": 0.6, "height": 2.8, "center": [0, 1.4, 0]},
        {"type": "qombi::MyCollisionComp"},
        animator(enemy_states(fire_states), "待机")] + (extra or []),
        "children": [figure(suit, skin, head_extra, hand), blood("LeftPs", (0, 1.6, -0.5))] + (children or [])}


def gun(color="#34495E"):
    return [mesh("Gun", (0, -0.95, -0.35), (0.18, 0.22, 0.7), color)]


def gunman():
    cap = [mesh("Cap", (0, 2.8, 0), (0.66, 0.18, 0.6), "#2C3E50"), mesh("Peak", (0, 2.74, -0.38), (0.6, 0.06, 0.25), "#2C3E50")]
    return enemy("Gunman", "EnemyV2", "#7F8C8D", "#F1C27D", cap, gun(), [("开枪", -80)])


def cannon_gunman():
    helmet = [mesh("Helmet", (0, 2.8, 0), (0.7, 0.3, 0.65), "#566573", "sphere")]
    tube = [mesh("Tube", (0, -0.9, -0.5), (0.4, 0.4, 1.3), "#1C2833", "cylinder", rot=(90, 0, 0))]
    return enemy("CannonGunman", "CannoEnemy", "#A04000", "#E0AC69", helmet, tube, [("开枪", -80)])


def knife_thrower():
    band = [mesh("Bandana", (0, 2.68, 0), (0.64, 0.14, 0.58), "#C0392B"),
            mesh("Knot", (0.36, 2.66, 0.1), (0.14, 0.14, 0.2), "#C0392B")]
    knife = [mesh("Knife", (0, -1.05, -0.2), (0.08, 0.5, 0.12), "#D5DBDB")]
    return enemy("KnifeThrower", "KnifeEnemy", "#6C3483", "#C68642", band, knife, [("垂直扔", -160), ("水平扔", -90)])


def masked_fighter():
    mask = [mesh("Mask", (0, 2.48, -0.29), (0.62, 0.4, 0.05), "#F5F5F5"),
            mesh("MaskEyeL", (-0.13, 2.52, -0.32), (0.1, 0.07, 0.03), "#000000"),
            mesh("MaskEyeR", (0.13, 2.52, -0.32), (0.1, 0.07, 0.03), "#000000")]
    blade = {"name": "Blade", "layer": DEADZONE, "tag": "bullet_mask", "position": [0.9, 1.5, 0], "components": [
        {"type": "BoxCollider", "size": [0.5, 1.6, 0.6], "isTrigger": True}, {"type": "qombi::MyCollisionComp"}],
        "children": [mesh("Steel", (0, 0, -0.3), (0.12, 1.4, 0.08), "#D5DBDB"),
                     mesh("Hilt", (0, -0.8, -0.3), (0.35, 0.12, 0.12), "#784212")]}
    return enemy("MaskedFighter", "MaskEnemy", "#17202A", "#F1C27D", mask, [], [("攻击", -100)], tag="enemy_mask",
                 children=[blade], comp_extra={"mChopperCollider": "Blade"})


def grenadier():
    helm = [mesh("Helmet", (0, 2.78, 0), (0.72, 0.32, 0.68), "#1D8348", "sphere")]
    nade = [mesh("Grenade", (0, -1.0, -0.3), (0.3, 0.36, 0.3), "#145A32", "sphere")]
    return enemy("Grenadier", "GrenadeEnemy", "#239B56", "#E0AC69", helm, nade, [("往右扔", -150), ("往左扔", 150)],
                 children=[{"name": "ThrowPoint", "position": [1.3, 2.2, 0]}],
                 comp_extra={"m_tThrowPoint": "ThrowPoint"})


# ---------------------------------------------------------------- traps

def turret(breakable=False):
    return {"name": "Turret", "layer": GROUND, "tag": "brokenable_canno" if breakable else "canno", "components": [
        {"type": "qombi::CannoV2", "objShootPoint": "Muzzle", "m_psFlash": "Flash", "m_bBroken": breakable},
        {"type": "BoxCollider", "size": [1.6, 1.6, 1.2]}],
        "children": [mesh("Base", (0, 0, 0), (1.6, 1.6, 1.2), "#424949"),
                     mesh("Barrel", (0.8, 0.6, 0), (1.2, 0.45, 0.45), "#17202A", rot=(0, 0, 36.87)),
                     {"name": "Muzzle", "position": [1.6, 1.2, 0]},
                     blood("Flash", (1.6, 1.2, -0.3), "#F9E79F", 20)]}


def knife_launcher():
    return {"name": "Launcher", "layer": GROUND, "tag": "flyknife", "components": [
        {"type": "qombi::FlyKnife", "m_knifeTransform": "Knife", "m_targetTransform": "Aim"},
        {"type": "BoxCollider", "size": [1.4, 1.0, 1.0]}],
        "children": [mesh("Box", (0, 0, 0), (1.4, 1.0, 1.0), "#5D6D7E"),
                     {"name": "Knife", "position": [-0.9, 0, 0], "children": [mesh("Steel", (0, 0, 0), (0.9, 0.14, 0.1), "#D5DBDB")]},
                     {"name": "Aim", "position": [-3, 0, 0]}]}


def falling_knife():
    return {"name": "FallingKnife", "layer": MIDDLE, "tag": "autoknife", "components": [
        {"type": "qombi::AutoFallKnifeV2", "m_tKnife": "Blade"},
        {"type": "BoxCollider", "size": [1.2, 0.4, 1]}],
        "children": [mesh("Holder", (0, 0, 0), (1.2, 0.4, 1), "#5D6D7E"),
                     {"name": "Blade", "layer": DEADZONE, "tag": "autoknife_knife", "position": [0, -0.8, 0],
                      "components": [{"type": "BoxCollider", "size": [0.9, 1.2, 0.3], "isTrigger": True,
                                      "enabled": False}, {"type": "qombi::MyCollisionComp"}],
                      "children": [mesh("Steel", (0, 0, 0), (0.9, 1.2, 0.1), "#D5DBDB")]}]}


# ---------------------------------------------------------------- bullets

def bullet(name, cls, tag, children, extra=None):
    return {"name": name, "layer": DEADZONE, "tag": tag,
            "components": [{"type": "qombi::" + cls}] + (extra or []), "children": children}


def bullets():
    return {
        "pf_qombiBullet1": bullet("Bullet1", "EnemyBullet", "bullet_1",
                                  [mesh("Ball", (0, 0, 0), (0.45, 0.45, 0.45), "#F4D03F", "sphere"),
                                   mesh("Streak", (-0.45, 0, 0), (0.7, 0.14, 0.14), "#FDEBD0")]),
        "pf_qombiBullet2": bullet("Bullet2", "EnemyBullet", "bullet_2",
                                  [mesh("Ball", (0, 0, 0), (0.5, 0.5, 0.5), "#E67E22", "sphere")]),
        "pf_qombiBulletKnife": bullet("Knife", "KnifeBullet", "bullet_knife",
                                      [mesh("Steel", (0, 0, 0), (0.9, 0.16, 0.08), "#D5DBDB"),
                                       mesh("Hilt", (-0.5, 0, 0), (0.25, 0.22, 0.12), "#784212")]),
        "pf_qombiCannoBullet": bullet("CannoBall", "CannoBullet", "canno_bullet",
                                      [mesh("Ball", (0, 0, 0), (0.6, 0.6, 0.6), "#17202A", "sphere")]),
        "pf_qombiFlyingKnife": bullet("FlyingKnife", "FlyingKnifeBullet", "flyknife_bullet",
                                      [mesh("Steel", (0, 0, 0), (1.0, 0.16, 0.08), "#D5DBDB")]),
        "pf_qombiGrenade": bullet("Grenade", "GrenadeBullet", "bullet_grenade",
                                  [mesh("Shell", (0, 0, 0), (0.45, 0.5, 0.45), "#145A32", "sphere"),
                                   mesh("Pin", (0, 0.28, 0), (0.1, 0.12, 0.1), "#B7950B")],
                                  [{"type": "Rigidbody", "mass": 0.5, "constraints": FROZEN_2D,
                                    "continuousCollision": True},
                                   {"type": "SphereCollider", "radius": 0.25}, {"type": "qombi::MyCollisionComp"}]),
    }


def templates():
    t = {"pf_qombiDog": dog(), "pf_qombiTiger": tiger(), "pf_qombiBear": bear(), "pf_qombiCrocodile": crocodile(),
         "pf_qombiGunman": gunman(), "pf_qombiCannonGunman": cannon_gunman(), "pf_qombiKnifeThrower": knife_thrower(),
         "pf_qombiMaskedFighter": masked_fighter(), "pf_qombiGrenadier": grenadier(),
         "pf_qombiTurret": turret(), "pf_qombiKnifeLauncher": knife_launcher(), "pf_qombiFallingKnife": falling_knife()}
    t.update(bullets())
    return t


def dumps(o):
    return json.dumps(o, ensure_ascii=False, indent=1) + "\n"
