# Writes the Ferrule scene and templates under content/data (run by hand after a layout change;
# the JSON it writes is what the build ships).
import json, os
import pathlib
ROOT = pathlib.Path(__file__).resolve().parents[2]
T = str(ROOT / 'content/data/templates') + '/'
S = str(ROOT / 'content/data/scenes') + '/'
def w(path, obj):
    with open(path, 'w') as f: json.dump(obj, f, ensure_ascii=False, indent=1)
def rect(size=None, pos=(0,0), amin=(0.5,0.5), amax=None, pivot=(0.5,0.5)):
    r = {"anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot), "pos": list(pos)}
    if size is not None: r["size"] = list(size)
    return r
FULL = {"anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0]}
def node(name, r, comps=None, children=None, active=True):
    n = {"name": name, "layer": 5, "rect": r, "components": comps or []}
    if children: n["children"] = children
    if not active: n["active"] = False
    return n
PAL = {"blue": "#2E9BF0", "green": "#46C04A", "orange": "#FF9A2E", "red": "#F2546B", "purple": "#9A6BF0",
       "grey": "#AEB6BF", "white": "#F3EEE4", "dark": "#3A4460"}
ICON = {"home": "orange", "settings": "blue", "pause": "blue", "replay": "green", "video": "red", "close": "red",
        "more_games": "purple", "sound_on": "blue", "sound_off": "grey", "vibration_on": "purple",
        "vibration_off": "grey", "skip": "orange", "coin": "orange"}
def img(sprite=None, color=None, ray=True, **kw):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
        kind = sprite.partition("_")[0]
        if kind in ("button", "panel"): c["imageType"] = "Sliced"
        kw.pop("imageType", None)
    elif False:
        kind, _, rest = sprite.partition("_")
        if kind in ("button", "panel"):
            c.update({"shape": "RoundedRect", "cornerRadius": 40 if kind == "button" else 36,
                      "color": PAL.get(rest, "#FFFFFF"), "shadowColor": [0, 0, 0, 0.25], "shadowOffset": [0, -8],
                      "shadowSoftness": 14})
        elif kind in ("icon", "glyph"):
            c.update({"shape": "Circle", "color": "#FFC83A" if rest == "coin" else PAL[ICON.get(rest, "blue")]})
        else:
            c.update({"shape": "Circle", "color": "#9A6BF0"})
    if color: c["color"] = color
    if not ray: c["raycastTarget"] = False
    c.update(kw); return c
def text(s, size=40, color="#FFFFFF", align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
def btn(target, typ, handler, arg=None):
    b = {"target": target, "type": typ, "handler": handler}
    if arg is not None: b["arg"] = arg
    return {"type": "Button", "onClick": [b]}
def label(name, s, size, r, color="#FFFFFF"):
    return node(name, r, [text(s, size, color)])
GLYPH = {"icon_home": "主", "icon_settings": "设", "icon_pause": "II", "icon_replay": "重", "icon_close": "X",
         "icon_more_games": "多", "icon_sound_on": "音", "icon_vibration_on": "振", "icon_video": "视"}
def button(name, sprite, r, target, typ, handler, caption=None, csize=44, arg=None, children=None):
    ch = []
    pass
    if caption: ch.append(label("Text", caption, csize, FULL))
    if children: ch += children
    return node(name, r, [img(sprite), btn(target, typ, handler, arg)], ch)

# ---- 3D pieces ----
# Posts and rings take their colours from the skin when built (src/ferrule/skins.h);
# the templates give the shapes.
def post(name, base_color, rod_color, square=False):
    return {"name": "post", "rotation": [-90, 0, 0],
            "components": [{"type": "BoxCollider", "size": [2.2, 2.2, 5.0], "center": [0, 0, 0.2]}],
            "children": [{"name": "Body", "rotation": [90, 0, 0], "children": [
                {"name": "Rod", "position": [0, 0.25, 0], "scale": [0.34, 2.0, 0.34],
                 "components": [{"type": "ferrule::BuiltinMesh", "mesh": "cylinder"}, {"type": "MeshRenderer", "color": rod_color}]},
                {"name": "Base", "position": [0, -1.75, 0], "scale": [2.0, 0.3, 2.0] if square else [2.3, 0.22, 2.3],
                 "rotation": [0, 45, 0] if square else [0, 0, 0],
                 "components": [{"type": "ferrule::BuiltinMesh", "mesh": "roundedbox" if square else "cylinder"},
                                {"type": "MeshRenderer", "color": base_color}]},
                {"name": "lizi", "position": [0, 2.4, 0],
                 "components": [{"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.6,
                                 "startLifetime": 0.7, "startSpeed": 4, "startSize": 0.25, "startColor": "#FFE070",
                                 "gravityModifier": 0.6, "rateOverTime": 0, "bursts": [[0, 40]], "maxParticles": 60,
                                 "coneAngle": 50, "sizeOverLifetimeEnd": 0.2, "colorOverLifetimeEnd": [1, 1, 1, 0]}]}]}]}
w(T + 'pf_FerrulePost.json', post("post", "#C8945A", "#EDE3D2"))
w(T + 'pf_FerrulePostSquare.json', post("post", "#4FAE62", "#E3F4E0", square=True))
w(T + 'pf_FerruleRing.json', {"name": "circle", "scale": [1.62, 2.6, 1.62],
   "components": [{"type": "ferrule::BuiltinMesh", "mesh": "torus"}, {"type": "MeshRenderer"}]})
w(T + 'pf_FerruleRingPuck.json', {"name": "circle", "scale": [1.7, 0.36, 1.7],
   "components": [{"type": "ferrule::BuiltinMesh", "mesh": "cylinder"}, {"type": "MeshRenderer"}]})
w(T + 'pf_FerruleRingBox.json', {"name": "circle", "scale": [1.5, 0.7, 1.5],
   "components": [{"type": "ferrule::BuiltinMesh", "mesh": "roundedbox"}, {"type": "MeshRenderer"}]})
w(T + 'pf_FerruleRingBead.json', {"name": "circle", "scale": [1.75, 0.78, 1.75],
   "components": [{"type": "ferrule::BuiltinMesh", "mesh": "sphere"}, {"type": "MeshRenderer"}]})
w(T + 'pf_FerruleRingGem.json', {"name": "circle", "rotation": [0, 45, 0], "scale": [1.3, 0.66, 1.3],
   "components": [{"type": "ferrule::BuiltinMesh", "mesh": "cube"}, {"type": "MeshRenderer"}]})
w(T + 'pf_FerruleRingPill.json', {"name": "circle", "rotation": [0, 0, 90], "scale": [0.62, 1.0, 0.62],
   "components": [{"type": "ferrule::BuiltinMesh", "mesh": "capsule"}, {"type": "MeshRenderer"}]})
w(T + 'pf_FerruleCover.json', {"name": "cover", "scale": [1.0, 0.16, 1.0],
   "components": [{"type": "ferrule::BuiltinMesh", "mesh": "cylinder"}, {"type": "MeshRenderer", "color": "#FFC83A"}]})

G = "ferrule::Game"; IL = "ferrule::InfoLayer"; GU = "ferrule::Guide"
guide = node("Guide", FULL, [{"type": GU, "m_lbGuide": "Canvas/Guide/Tip/Text", "m_rtArrow": "Canvas/Guide/Areas/Arrow",
        "m_rtCircleArea": "Canvas/Guide/Areas/CircleArea", "m_rtOvalArea": "Canvas/Guide/Pointers/OvalArea", "m_rtBtn": "Canvas/Guide/Areas/Btn",
        "m_ObjAnyTip": "Canvas/Guide/AnyTip", "m_Game": "."}], [
    node("Mask", FULL, [img(color="#00000059"), btn("Canvas/Guide", GU, "Btn_Any")]),
    # The tap areas sit over the first row of posts; the pointing areas
    # (undo, add a post) over the bottom buttons, whose centres are 240
    # below this node. The arrow moves to whichever it points at.
    node("Areas", rect((0, 0), (0, 80)), [], [
    node("CircleArea", rect((170, 300), (0, 0)), [img(sprite="progress_cover", color="#FFFFFF40", ray=False)]),
    node("Btn", rect((170, 300), (0, 0)), [img(color="#FFFFFF00"), btn("Canvas/Guide", GU, "Btn_Area")]),
    node("Arrow", rect((110, 110), (0, -150)), [img(sprite="glyph_arrow", color="#FFE070", ray=False)])]),
    node("Pointers", rect((0, 0), (0, 370), (0.5, 0)), [], [
    node("OvalArea", rect((200, 170), (0, 0)), [img(color="#FFFFFF50", shape="RoundedRect", cornerRadius=70, ray=False)])]),
    node("Tip", rect((620, 120), (0, 330)), [img(sprite="panel_dark", imageType="Sliced", ray=False)],
         [label("Text", "", 36, FULL)]),
    node("AnyTip", rect((600, 60), (0, -270)), [text("点击任意位置继续", 34, "#FFFFFF")], active=False)])
canvas = {"name": "Canvas", "layer": 5, "components": [{"type": "Canvas", "sortingOrder": 1},
   {"type": IL, "m_lbLevel": "Canvas/Top/Level", "m_ObjBackBox": "Canvas/Bottom/Btn_Back/BackBox",
    "m_lbBack": "Canvas/Bottom/Btn_Back/BackBox/Text", "m_imgBack": "Canvas/Bottom/Btn_Back", "m_spEmptyBack": "icon_undo", "m_spVideoBack": "icon_video",
    "m_Guide": "Canvas/Guide", "m_Game": "."}],
  "children": [
    node("Input", FULL, [img(color="#00000000"), {"type": "ferrule::GameInput", "m_Game": "."}]),
    node("Top", rect((0, 150), (0, -20), (0, 1), (1, 1), (0.5, 1)), [], [
        node("LevelBg", rect((300, 96), (0, 0)), [img(sprite="panel_dark", imageType="Sliced", ray=False)]),
        label("Level", "关卡:1", 46, rect((300, 96), (0, 0))),
        button("Btn_Reset", "icon_replay", rect((110, 110), (80, 0), (0, 0.5)), "Canvas", IL, "Btn_Reset"),
        button("Btn_Pause", "icon_pause", rect((110, 110), (-80, 0), (1, 0.5)), "Canvas", IL, "Btn_Pause")]),
    node("Bottom", rect((0, 200), (0, 30), (0, 0), (1, 0), (0.5, 0)), [], [
        button("Btn_Back", "icon_undo", rect((130, 130), (-150, 0)), "Canvas", IL, "Btn_Back", children=[
            node("BackBox", rect((56, 56), (50, 50)), [img(color="#F2546B", shape="Circle", ray=False)],
                 [label("Text", "3", 32, FULL)])]),
        button("Btn_Add", "button_green", rect((170, 130), (152, 0)), "Canvas", IL, "Btn_Add", "+1", 52, children=[
            node("Video", rect((56, 56), (60, 50)), [img(sprite="icon_video", ray=False)])]),
        button("Btn_Hint", "button_orange", rect((120, 120), (-290, 0)), "Canvas", IL, "Btn_Hint", "提示", 38, children=[
            node("Video", rect((48, 48), (44, 46)), [img(sprite="icon_video", ray=False)])])]),
    guide]}
game = {"name": "Game", "components": [{"type": G, "m_InfoLayer": "Canvas", "m_tCylinderBox": "CylinderBox",
   "m_tCircleBox": "CircleBox", "cover": "pf_FerruleCover",
   "ferrule": ["pf_FerruleRing", "pf_FerruleRingPuck", "pf_FerruleRingBox", "pf_FerruleRingBead", "pf_FerruleRingGem", "pf_FerruleRingPill"],
   "baseArr": ["pf_FerrulePost", "pf_FerrulePost", "pf_FerrulePost", "pf_FerrulePostSquare", "pf_FerrulePostSquare", "pf_FerrulePost"],
   "m_ObjPlane": "Plane"}],
  "children": [
    {"name": "Plane", "position": [0, 0.5, -8], "scale": [6, 1, 6],
     "components": [{"type": "ferrule::BuiltinMesh", "mesh": "plane"}, {"type": "MeshRenderer", "color": "#F4E9DA"},
                    {"type": "BoxCollider", "size": [10, 0.1, 10], "center": [0, -0.05, 0]}]},
    {"name": "CylinderBox"}, {"name": "CircleBox"}, canvas]}
w(T + 'pf_FerruleGame.json', game)

A = "ferrule::FerruleHome"
def coinbar(path):
    return node("Coin", rect((230, 80), (-140, -70), (1, 1)), [img(sprite="panel_dark", imageType="Sliced", ray=False)], [
        node("Icon", rect((70, 70), (-75, 0)), [img(sprite="icon_coin", ray=False)]),
        label("Text", "0", 40, rect((140, 70), (30, 0)))])
home = node("FerruleHome", FULL, [{"type": A, "m_lbCoin": "Coin/Text", "m_lbLevel": "Level"}], [
    node("Bg", FULL, [img(color="#7446DC")]),
    node("Glow", rect((900, 900), (0, 160)), [img(sprite="progress_cover", color="#CFB0FF55", ray=False)]),
    coinbar("Coin"),
    button("Btn_Home", "icon_home", rect((110, 110), (80, -70), (0, 1)), ".", A, "Btn_Home"),
    button("Btn_Setting", "icon_settings", rect((110, 110), (210, -70), (0, 1)), ".", A, "Btn_Setting"),
    label("Title", "彩环排序", 100, rect((700, 150), (0, 380))),
    node("Logo", rect((380, 380), (0, 110)), [img(sprite="game_ferrule", ray=False)]),
    label("Level", "关卡:1", 48, rect((400, 70), (0, -140))),
    button("Btn_Play", "button_green", rect((420, 150), (0, -270)), ".", A, "Btn_Play", "开始游戏", 56),
    button("Btn_Skin", "button_orange", rect((300, 120), (-170, -450)), ".", A, "Btn_Skin", "皮肤", 46),
    button("Btn_FreeCoin", "button_red", rect((300, 120), (170, -450)), ".", A, "Btn_FreeCoin", "免费金币", 40),
    button("Btn_More", "icon_more_games", rect((110, 110), (0, -600)), ".", A, "Btn_More")])
w(T + 'pf_FerruleHome.json', home)

K = "ferrule::Skin"
items = []
for i in range(6):
    x = -215 + 215 * (i % 3); y = 170 - 250 * (i // 3)
    items.append(node(str(i), rect((190, 220), (x, y)), [img(sprite="panel_white", imageType="Sliced"),
        {"type": "Button", "onClick": []}], [
        node("Image", rect((160, 160), (0, 12)), [img(color="#FFFFFF", ray=False)]),
        node("lock", rect((64, 64), (60, -70)), [img(sprite="icon_lock", ray=False)])]))
# Each skin's picture, drawn from the same skin table the board builds from;
# the in-use and the normal picture are the same drawing.
ring_pics = ["ferrule_ring_%d" % (i % 6) for i in range(12)]
bg_pics = ["ferrule_floor_%d" % (i % 6) for i in range(12)]
base_pics = ["ferrule_post_%d" % (i % 6) for i in range(12)]
skin = node("Skin", FULL, [{"type": K, "m_lbCoin": "Coin/Text", "m_Items": ["Items/%d" % i for i in range(6)],
    "m_imgBtnBuy": "Btn_Buy", "m_imgBtnUse": "Btn_Use", "m_lbPrice": "Btn_Buy/Price",
    "m_ObjBuyCoin": "Btn_Buy/CoinIcon", "m_ObjOwned": "Btn_Buy/Owned",
    "m_spItemBg_NotUsing": "panel_white", "m_spItemBg_Selected": "panel_orange", "m_spItemBg_Using": "panel_green",
    "m_spItemFlag_Unlock": "icon_owned", "m_spItemFlag_Locked": "icon_lock", "m_spBtnUnlock": "button_grey",
    "m_spBtnLocked": "button_orange", "ferruleArr": ["button_purple", "button_grey"], "bgArr": ["button_purple", "button_grey"],
    "baseArr": ["button_purple", "button_grey"],
    "ferruleSpriteArr": ring_pics, "bgSpriteArr": bg_pics, "baseSpriteArr": base_pics,
    "m_ImgFerrule": "Tabs/Tab_Ferrule", "m_ImgBg": "Tabs/Tab_Bg", "m_ImgBase": "Tabs/Tab_Base",
    "m_ImgBase": "Tabs/Tab_Base"}], [
    node("Bg", FULL, [img(color="#5B36B8")]),
    coinbar("Coin"),
    button("Btn_Back", "icon_home", rect((110, 110), (80, -70), (0, 1)), ".", K, "Btn_Back"),
    label("Title", "皮肤商店", 80, rect((600, 120), (0, 480))),
    node("Tabs", rect((660, 110), (0, 350)), [], [
        button("Tab_Ferrule", "button_purple", rect((200, 100), (-220, 0)), ".", K, "Tab_Ferrule", "圆环", 40),
        button("Tab_Bg", "button_grey", rect((200, 100), (0, 0)), ".", K, "Tab_Bg", "背景", 40),
        button("Tab_Base", "button_grey", rect((200, 100), (220, 0)), ".", K, "Tab_Base", "底座", 40)]),
    node("Items", rect((680, 520), (0, 40)), [img(sprite="panel_dark", imageType="Sliced", ray=False)], items),
    button("Btn_Buy", "button_orange", rect((280, 130), (-160, -340)), ".", K, "Btn_Buy", None, children=[
        node("CoinIcon", rect((60, 60), (-70, 0)), [img(sprite="icon_coin", ray=False)]),
        label("Price", "500", 46, rect((140, 80), (30, 0))),
        node("Owned", rect((260, 100), (0, 0)), [], [
            node("Tick", rect((60, 60), (-80, 0)), [img(sprite="glyph_owned", ray=False)]),
            label("Text", "已拥有", 44, rect((170, 80), (30, 0)))], active=False)]),
    button("Btn_Use", "button_green", rect((280, 130), (160, -340)), ".", K, "Btn_Use", "使用", 48),
    button("Btn_FreeCoin", "button_red", rect((360, 110), (0, -500)), ".", K, "Btn_FreeCoin", "免费金币", 42)])
w(T + 'pf_FerruleSkin.json', skin)

W = "ferrule::FerruleWin"
win = node("FerruleWin", FULL, [{"type": W, "m_BtnVideo": "Panel/Btn_Video", "m_tFlash": "Flash"}], [
    node("Dim", FULL, [img(color="#000000A0")]),
    node("Flash", rect((760, 760), (0, 200)), [img(sprite="progress_cover", color="#FFE07066", ray=False)]),
    node("Panel", rect((600, 620), (0, 0)), [img(sprite="panel_white", imageType="Sliced")], [
        label("Title", "过关啦!", 84, rect((520, 130), (0, 210)), "#7446DC"),
        node("Coin", rect((90, 90), (-60, 70)), [img(sprite="icon_coin", ray=False)]),
        label("Reward", "+10", 60, rect((160, 90), (60, 70)), "#D0640F"),
        button("Btn_Video", "button_red", rect((420, 120), (0, -70)), "", W, "Btn_Video", "x10 领取", 46),
        button("Btn_Next", "button_green", rect((420, 120), (0, -210)), "", W, "Btn_Next", "下一关", 50)])])
w(T + 'pf_FerruleWin.json', win)

def dialog(name, typ, title, buttons, extra=None):
    return node(name, FULL, [dict({"type": typ, "m_tContent": "Panel"}, **(extra or {}))], [
        node("Dim", FULL, [img(color="#00000099")]),
        node("Panel", rect((580, 640), (0, 0)), [img(sprite="panel_white", imageType="Sliced")],
             [label("Title", title, 64, rect((500, 100), (0, 230)), "#3A4460")] + buttons)])
ST = "ferrule::FerruleSetting"
w(T + 'pf_FerruleSetting.json', dialog("FerruleSetting", ST, "设置", [
    button("Btn_Sound", "icon_sound_on", rect((140, 140), (-110, 80)), "", ST, "Btn_Sound"),
    button("Btn_Vibrate", "icon_vibration_on", rect((140, 140), (110, 80)), "", ST, "Btn_Vibrate"),
    button("Btn_Yinsi", "button_blue", rect((240, 90), (-130, -90)), "", ST, "Btn_Yinsi", "隐私政策", 32),
    button("Btn_FuwuXieyi", "button_blue", rect((240, 90), (130, -90)), "", ST, "Btn_FuwuXieyi", "服务协议", 32),
    button("Btn_ColorMarks", "button_grey", rect((500, 90), (0, -220)), "", ST, "Btn_ColorMarks", "色弱辅助: 关", 34),
    button("Btn_Close", "icon_close", rect((100, 100), (250, 280)), "", ST, "Btn_Close")],
    {"m_spSoundEnable": "icon_sound_on", "m_spSoundDisable": "icon_sound_off", "m_spVibrateEnable": "icon_vibration_on",
     "m_spVibrateDisable": "icon_vibration_off", "m_imgSound": "Panel/Btn_Sound", "m_imgVibrate": "Panel/Btn_Vibrate",
     "m_imgColorMarks": "Panel/Btn_ColorMarks", "m_lbColorMarks": "Panel/Btn_ColorMarks/Text",
     "m_spMarksOn": "button_green", "m_spMarksOff": "button_grey"}))
FC = "ferrule::FreeCoinDialog"
w(T + 'pf_FerruleFreeCoin.json', dialog("FreeCoinDialog", FC, "免费金币", [
    node("Coin", rect((160, 160), (0, 80)), [img(sprite="icon_coin", ray=False)]),
    label("Amount", "+50", 60, rect((300, 90), (0, -30)), "#D0640F"),
    button("Btn_Video", "button_red", rect((380, 120), (0, -180)), "", FC, "Btn_Video", "看视频领取", 44),
    button("Btn_Close", "icon_close", rect((100, 100), (250, 280)), "", FC, "Btn_Close")]))
PD = "ferrule::PauseDialog"
w(T + 'pf_FerrulePause.json', dialog("PauseDialog", PD, "暂停", [
    button("Btn_Continue", "button_green", rect((380, 120), (0, 90)), "", PD, "Btn_Continue", "继续", 48),
    button("Btn_Replay", "button_blue", rect((380, 120), (0, -50)), "", PD, "Btn_Replay", "重玩", 48),
    button("Btn_Home", "button_orange", rect((380, 120), (0, -190)), "", PD, "Btn_Home", "主页", 48)]))

scene = {"scene": "FerruleScene", "roots": [
    {"name": "GameData", "components": [{"type": "common::GameData"}, {"type": "common::GlobalPsData"}]},
    {"template": "pf_DialogMgr"},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 36.66, -27.85], "rotation": [60, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 35, "backgroundColor": "#EADCF5", "nearClipPlane": 0.5, "farClipPlane": 200}]},
    {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "color": "#FFFFFF", "intensity": 0.5,
        "shadows": 2, "shadowStrength": 0.45}, {"type": "RenderSettings", "ambientLight": "#8C8C8C"}]},
    {"name": "FerruleApp", "components": [
        {"type": "ferrule::FerruleApp", "m_FerrulerRes": "", "m_FerrulerData": "", "m_FerruleSoundMgr": "", "m_tUiRoot": "UI"},
        {"type": "ferrule::FerrulerRes", "pf_Home": "pf_FerruleHome", "pf_Game": "pf_FerruleGame", "pf_Win": "pf_FerruleWin",
         "pf_Skin": "pf_FerruleSkin", "pf_SettingDialog": "pf_FerruleSetting", "pf_FreeCoin": "pf_FerruleFreeCoin",
         "pf_PauseDialog": "pf_FerrulePause"},
        {"type": "ferrule::FerrulePsData"},
        {"type": "ferrule::FerruleSoundMgr", "m_MusicPlayer": "Music", "m_SoundPlayer": "Sound", "m_FxBtn": "click",
         "m_FxWin": "win", "m_FxDown": "bump", "m_FxUp": "pop", "m_FxMove": "slide", "m_FxMoveEnd": "coin", "m_Music": "music_ferrule"}],
     "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "loop": True, "music": True}]},
        {"name": "Sound", "components": [{"type": "AudioSource"}]},
        {"name": "UI", "layer": 5, "components": [{"type": "Canvas", "sortingOrder": 5}]}]}]}
w(S + 'FerruleScene.json', scene)
