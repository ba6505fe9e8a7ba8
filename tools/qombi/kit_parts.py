"""Pieces shared by the QOMBI kit writers (props_kit.py, props_fixtures.py,
cast_kit.py): a primitive mesh child."""


def mesh(name, shape, scale, color, pos=(0, 0, 0), rot=None, shadows=True):
    n = {"name": name, "position": list(pos), "scale": list(scale),
         "components": [{"type": "MeshFilter", "mesh": shape},
                        {"type": "MeshRenderer", "color": color, "castShadows": shadows}]}
    if rot:
        n["rotation"] = list(rot)
    return n
