#!/usr/bin/env python3
"""Writes the home screen's and the small views' templates, the "Shop" turntable scene, the shop
car models and the skin materials under content/. Python 3 standard library only; the output is
deterministic, so running it again changes nothing unless this file changed."""
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
_ids = [0]


def uid(prefix):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    amax = amax or amin
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


STRETCH = dict(amin=(0, 0), amax=(1, 1), size=(0, 0))


def node(name, r, comps=(), children=(), id=None, active=True):
    o = {"name": name, "layer": "UI", "components": [r] + list(comps)}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


MIN_TEXT = 20  # no text is drawn smaller than this (canvas units at 720 x 1280)


def label(text_id, r, size=32, color="#ffffff", id=None, raw=False, material=None):
    """A text that shrinks to fit its box in every language (best fit), breaking only between words."""
    lid = id or uid("t")
    size = max(size, MIN_TEXT)
    comps = [{"type": "Text", "text": text_id, "fontSize": size, "color": color, "raycastTarget": False,
              "bestFit": True, "minFontSize": min(MIN_TEXT, size), "maxFontSize": size}]
    if material:
        comps[0]["materialName"] = material
    if not raw:
        comps.append({"type": "ContextText", "text": "#" + lid, "sourceText": "[/s.%s]" % text_id})
    return node("Label", r, comps, id=lid)


def call(target, comp, method):
    return [{"target": "#" + target, "component": comp, "method": method}]


def icon(name, size=64, pos=(0, 0), color="#ffffff", amin=(0.5, 0.5), id=None, extra=()):
    return node("Icon", rect(amin, amin, pos, (size, size)),
                [{"type": "Image", "color": color, "sprite": "UI/Icons/" + name, "raycastTarget": False,
                  "preserveAspect": True}] + list(extra), id=id)


def button(name, r, calls, text_id=None, color="#2d6cdf", id=None, children=(), text_size=38, active=True,
           icon_name=None, round_=False):
    """A raised rounded key (sliced sprite) that dips when pressed; an icon and/or a label."""
    kids = list(children)
    if icon_name and text_id:
        # Icon on the left, the word beside it.
        kids.append(icon(icon_name, 56, (48, 2), amin=(0, 0.5)))
        kids.append(label(text_id, rect((0, 0), (1, 1), (40, 4), (-100, -16)), size=text_size, material="shadow"))
    elif icon_name:
        kids.append(icon(icon_name, 60 if not round_ else 56, (0, 3)))
    elif text_id:
        kids.append(label(text_id, rect((0, 0), (1, 1), (0, 4), (-20, -16)), size=text_size, material="shadow"))
    sprite = "UI/Sprites/Pill" if round_ else "UI/Sprites/Button"
    return node(name, r, [{"type": "Image", "color": color, "sprite": sprite, "imageType": 1},
                          {"type": "Button", "onClick": calls}, {"type": "ButtonPress"}], kids,
                id=id or uid("b"), active=active)


def image(name, r, color, id=None, raycast=False, sprite=None, extra=None, children=(), active=True, sliced=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["sprite"] = sprite or "UI/Sprites/Panel"
        c["imageType"] = 1
    if extra:
        c.update(extra)
    return node(name, r, [c], children, id=id, active=active)


def cross_promo_button(r, replacement=None):
    """The cross-promotion card: the campaign's picture in a white rounded frame, the game's name
    under it; a tap anywhere on the card opens the campaign. Hidden until the screen shows it."""
    comp = {"type": "Corvane.CrossPromoButton", "GameName": "#xpromo_name", "image": "#xpromo_picture",
            "animator": "#xpromo", "normalPanel": "#xpromo_panel"}
    if replacement:
        comp["replacementObject"] = "#" + replacement
    panel = node("Panel", rect(**STRETCH), [], [
        image("Frame", rect((0.5, 1), (0.5, 1), (0, -8), (124, 124), (0.5, 1)), "#ffffff",
              sprite="UI/Icons/RoundFrame", children=[
                  node("Picture", rect(amin=(0, 0), amax=(1, 1), size=(-14, -14)),
                       [{"type": "RawImage", "color": "#ffffff", "raycastTarget": False}], id="xpromo_picture")]),
        node("Name", rect((0, 0), (1, 0), (0, 26), (-6, 40)),
             [{"type": "Text", "text": "", "fontSize": 20, "wrap": False, "bestFit": True, "minFontSize": 20, "maxFontSize": 20, "color": "#ffffff", "materialName": "outline",
               "raycastTarget": False}], id="xpromo_name"),
    ], id="xpromo_panel")
    return node("CrossPromo", r,
                [{"type": "Image", "color": "#34466ee0", "sprite": "UI/Icons/RoundFrame", "raycastTarget": True},
                 {"type": "Button", "onClick": call("xpromo", "Corvane.CrossPromoButton", "OnButtonPressed")},
                 comp, {"type": "Animator", "controller": "Animations/CrossPromo", "unscaledTime": True}],
                [panel], id="xpromo", active=False)


XPROMO_SIZE = (150, 184)


def follow_language_font(obj):
    """Gives every label of the tree a font binder, so it draws in the current language's face
    (without one a label takes the default face, which is Japanese for Chinese and Korean text).
    The binder keeps a label's own font material ("outline")."""
    if isinstance(obj, list):
        for o in obj:
            follow_language_font(o)
        return
    if not isinstance(obj, dict):
        return
    comps = obj.get("components", [])
    types = [c.get("type") for c in comps]
    if "Text" in types and "ContextTextFont" not in types:
        text = comps[types.index("Text")]
        binder = {"type": "ContextTextFont"}
        if text.get("materialName"):
            binder["materialName"] = text["materialName"]
        comps.append(binder)
    follow_language_font(obj.get("children", []))


def write(rel, obj):
    # The debug console stays in the default face: it shows log lines, not the player's language.
    if rel.startswith("UI/Views/") and not rel.startswith("UI/Views/Debug"):
        follow_language_font(obj)
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(obj, indent=1) + "\n"
    old = open(path).read() if os.path.exists(path) else None
    if old != text:
        with open(path, "w") as f:
            f.write(text)


def view(name, view_comp, children, fullscreen=True, backdrop="#000000b0"):
    kids = []
    if backdrop:
        kids.append(image("Backdrop", rect(**STRETCH), backdrop, raycast=True))
    kids += children
    view_comp = dict(view_comp)
    view_comp.setdefault("isFullscreen", fullscreen)
    return {"id": "view", "name": name, "layer": "UI", "components": [rect(**STRETCH), view_comp], "children": kids}


def read_items():
    items, cur = {}, None
    for line in open(os.path.join(ROOT, "Data", "shop_items.ini")):
        line = line.strip()
        m = re.match(r"^\{(.+)\}$", line)
        if m:
            cur = items.setdefault(m.group(1), {})
        elif cur is not None and "=" in line and not line.startswith("#"):
            k, v = line.split("=", 1)
            cur[k.strip()] = v.strip()
    return items


# ---- the home screen ----

def shop_view():
    V = "view"
    grid = node("Grid", rect((0.5, 1), (0.5, 1), (0, -110), (680, 460), (0.5, 1)),
                [{"type": "GridLayoutGroup", "cellSize": [200, 200], "cellSpacing": [20, 20], "paddingLeft": 10,
                  "paddingRight": 10, "paddingTop": 10}], id="grid")
    tabs = []
    tab_nodes = []
    for i, (name, text) in enumerate([("car", "SHOP_CAR"), ("skin", "SHOP_SKIN"), ("song", "SHOP_SONG")]):
        tid = "tab_" + name
        tab_nodes.append(node("Tab_" + name, rect((0.5, 1), (0.5, 1), (-220 + 220 * i, -50), (200, 80)),
                              [{"type": "Image", "color": "#ffffff", "sprite": "UI/Sprites/Button", "imageType": 1},
                               {"type": "Button"}, {"type": "ButtonPress"},
                               {"type": "ShopCategoryButton", "icon": "#" + tid + "_icon", "buttonImage": "#" + tid,
                                "button": "#" + tid, "highlightColor": "#ffcc33", "normalColor": "#c8d0e0"}],
                              # The icon above the word, so long words ("Lackierungen") keep the tab's width.
                              [image("Icon", rect((0.5, 1), (0.5, 1), (0, -24), (38, 38)), "#1f2a44", id=tid + "_icon",
                                     extra={"preserveAspect": True}),
                               label(text, rect((0, 0), (1, 0), (0, 24), (-14, 38)), size=28, color="#1f2a44")],
                              id=tid))
        tabs.append({"name": name, "button": "#" + tid})
    panel = node("ItemPanel", rect((0, 0), (1, 0), (0, 0), (0, 720), (0.5, 0)),
                 [{"type": "ShopCategoryPanel", "shopView": "#" + V, "itemTemplate": "UI/Views/Parts/ShopItem",
                   "emptyItemTemplate": "UI/Views/Parts/ShopEmptyItem", "pageButtonTemplate": "UI/Views/Parts/ShopPageDot",
                   "itemRoot": "#grid", "pageButtonRoot": "#dots", "leftButtonObject": "#left",
                   "rightButtonObject": "#right", "pageButtonActive": "#ffffff", "pageButtonInactive": "#ffffff50"}],
                 tab_nodes + [
                     grid,
                     button("Left", rect((0, 0), (0, 0), (60, 110), (90, 90)), call("itemPanel", "ShopCategoryPanel", "PrevPage"),
                            id="left", color="#3a4a6b", icon_name="Left", round_=True),
                     button("Right", rect((1, 0), (1, 0), (-60, 110), (90, 90)), call("itemPanel", "ShopCategoryPanel", "NextPage"),
                            id="right", color="#3a4a6b", icon_name="Right", round_=True),
                     node("Dots", rect((0.5, 0), (0.5, 0), (0, 110), (300, 30)),
                          [{"type": "HorizontalLayoutGroup", "spacing": 12}], id="dots"),
                     node("CashShop", rect((1, 1), (1, 1), (-120, 60), (220, 70)), [], id="cashShop"),
                     button("ClosePanel", rect((0, 1), (0, 1), (60, 60), (80, 80)), call(V, "ShopView", "CloseShopPanel"),
                            id="closePanel", color="#e0483e", icon_name="Close", round_=True),
                 ], id="itemPanel")
    # The cash counter: a dark pill with a spinning coin.
    cash_panel = node("CashPanel", rect(**STRETCH), [{"type": "Image", "color": "#00000080", "raycastTarget": False,
                                                       "sprite": "UI/Sprites/Pill", "imageType": 1}],
                      [node("CashIcon", rect((0, 0.5), (0, 0.5), (36, 0), (56, 56)),
                            [{"type": "Image", "color": "#ffffff", "sprite": "UI/Icons/Cash", "preserveAspect": True,
                              "raycastTarget": False}, {"type": "UISpin", "turnsPerSecond": 0.4}]),
                       node("CashAmount", rect((0, 0), (1, 1), (30, 0), (-70, 0)),
                            [{"type": "Text", "text": "0", "fontSize": 38, "color": "#ffffff", "alignment": 3,
                              "raycastTarget": False, "materialName": "shadow", "bestFit": True, "minFontSize": 24,
                              "maxFontSize": 38}], id="cashAmount")], id="cashPanel")
    # Opaque: the car on the turntable behind it never shows through the figures.
    result = node("Result", rect((0.5, 0.5), (0.5, 0.5), (0, 60), (600, 420)),
                  [{"type": "Image", "color": "#1f2a44", "raycastTarget": False, "sprite": "UI/Sprites/Panel",
                    "imageType": 1}],
                  [label("RESULT_CASH_EARNED", rect((0.5, 1), (0.5, 1), (0, -50), (560, 60)), 40),
                   image("CashIcon", rect((0.5, 1), (0.5, 1), (-90, -140), (76, 76)), "#ffffff", sprite="UI/Icons/Cash",
                         extra={"preserveAspect": True}),
                   node("CashBase", rect((0.5, 1), (0.5, 1), (40, -140), (240, 80)),
                        [{"type": "Text", "text": "0", "fontSize": 64, "color": "#ffd43b", "raycastTarget": False}],
                        id="cashBase"),
                   label("RESULT_MULTIPLY_CASH", rect((0.5, 1), (0.5, 1), (0, -240), (560, 50)), 30),
                   node("CashBonus", rect((0.5, 1), (0.5, 1), (-60, -310), (220, 70)),
                        [{"type": "Text", "text": "0", "fontSize": 52, "color": "#4cd964", "raycastTarget": False}],
                        id="cashBonus"),
                   node("CashMult", rect((0.5, 1), (0.5, 1), (110, -310), (120, 70)),
                        [{"type": "Text", "text": "x3", "fontSize": 52, "color": "#4cd964", "raycastTarget": False}],
                        id="cashMult")], id="cashTextObject", active=False)
    root = node("Root", rect(**STRETCH), [], [
        node("CashTop", rect((1, 1), (1, 1), (-130, -60), (220, 70)), [], [cash_panel], id="cashTop"),
        button("Settings", rect((0, 1), (0, 1), (64, -64), (96, 96)), call(V, "ShopView", "OnSettingPressed"),
               None, "#3a4a6b", id="settings", icon_name="Settings", round_=True),
        # The home screen says the game's name; "Garage" is the button that opens the shop.
        label("GAME_TITLE", rect((0.5, 1), (0.5, 1), (0, -60), (300, 70)), 48),
        node("LevelTitle", rect((0.5, 1), (0.5, 1), (0, -130), (340, 60)),
             [{"type": "Text", "text": "LEVEL_TITLE", "fontSize": 36, "color": "#ffffff", "raycastTarget": False},
              {"type": "ContextText", "text": "#levelTitle", "sourceText": "[/s.LEVEL_TITLE]"}], id="levelTitle"),
        # Top left under the settings button, clear of the level title and the result panel.
        cross_promo_button(rect((0, 1), (0, 1), (85, -122), XPROMO_SIZE, (0.5, 1))),
        result,
        button("DoubleCash", rect((0.5, 0.5), (0.5, 0.5), (0, -260), (420, 110)), call(V, "ShopView", "DoubleCash"),
               "BTN_WATCH_VIDEO", "#37c35a", id="double", active=False, icon_name="Video"),
        button("GetCash", rect((0.5, 0.5), (0.5, 0.5), (0, -260), (420, 110)), call(V, "ShopView", "Get"),
               "BTN_GET", "#2d6cdf", id="getCash", active=False),
        button("Skip", rect((0.5, 0.5), (0.5, 0.5), (0, -390), (300, 80)), call(V, "ShopView", "NextLevel"),
               "BTN_NO_THANKS", "#00000060", id="skip", active=False, text_size=30),
        # The bottom row stands above the banner's strip (50 device pixels, 100 canvas units on the
        # narrowest phone), so a banner never covers Play.
        button("Back", rect((0.5, 0), (0.5, 0), (0, 180), (300, 120)), call(V, "ShopView", "Close"),
               "BTN_PLAY", "#f08c00", id="back", active=False, text_size=54),
        button("OpenShop", rect((0, 0), (0, 0), (110, 180), (180, 120)), call(V, "ShopView", "OpenPanel"),
               None, "#3a4a6b", id="openShop",
               children=[icon("Garage", 64, (0, 18)),
                         label("SHOP_TITLE", rect((0, 0), (1, 0), (0, 26), (-16, 36)), 24, material="shadow")]),
        button("CashVideo", rect((1, 0), (1, 0), (-110, 180), (180, 120)), call(V, "ShopView", "GetVideoCash"),
               None, "#37c35a", id="cashVideo",
               children=[icon("Video", 52, (0, 22)),
                         node("CashVideoText", rect((0, 0), (1, 0), (0, 28), (-16, 44)),
                              [{"type": "Text", "text": "+0", "fontSize": 32, "color": "#ffffff", "raycastTarget": False,
                                "materialName": "shadow", "bestFit": True, "minFontSize": 20, "maxFontSize": 32}],
                              id="cashVideoText")]),
        # Top right under the cash pill, clear of the level title and of the result panel below.
        button("BonusGame", rect((1, 1), (1, 1), (-100, -205), (170, 150)), call(V, "ShopView", "PlayBonusGame"),
               None, "#9b59b6", id="bonus",
               # The name takes the top half (two lines in the longer languages), the count and
               # the bar the bottom half, so they never overlap.
               children=[label("SHOP_BONUS_GAME", rect((0, 0.5), (1, 1), (0, -3), (-12, -6)), 24),
                         image("StaminaBack", rect((0.1, 0.12), (0.9, 0.3), (0, 0), (0, 0)), "#00000080"),
                         image("StaminaFill", rect((0.1, 0.12), (0.9, 0.3), (0, 0), (0, 0)), "#ffd43b",
                               id="staminaFill", extra={"imageType": 3, "fillMethod": 0, "fillAmount": 1}),
                         node("StaminaText", rect((0, 0.3), (1, 0.5), (0, 0), (0, 0)),
                              [{"type": "Text", "text": "3/3", "fontSize": 24, "color": "#ffffff",
                                "raycastTarget": False, "bestFit": True, "minFontSize": 20,
                                "maxFontSize": 24}], id="staminaText")]),
        image("PanelBackground", rect((0, 0), (1, 0), (0, 0), (0, 720), (0.5, 0)), "#101828", id="panelBg",
              raycast=True, active=False),
        panel,
        image("FlyingCash", rect((0.5, 0.5), (0.5, 0.5), (-90, 140), (70, 70)), "#ffffff", id="flyIcon", active=False,
              sprite="UI/Icons/Cash"),
        node("FlyTarget", rect((0.5, 0.5), (0.5, 0.5), (230, 580), (10, 10)), [], id="flyTarget"),
    ], id="root")
    comp = {"type": "ShopView", "isFullscreen": True, "crossPromoButton": "#xpromo", "cashBaseText": "#cashBase",
            "cashBonusText": "#cashBonus", "cashBonusMultiplierText": "#cashMult", "doubleCashButton": "#double",
            "skipButton": "#skip", "getCashButton": "#getCash", "floatingCashIcon": "#flyIcon",
            "floatingCashIconTarget": "#flyTarget", "cashTextObject": "#cashTextObject", "tabs": tabs,
            "itemPanel": "#itemPanel", "itemPanelBackground": "#panelBg", "cashAmountText": "#cashAmount",
            "cashPanel": "#cashPanel", "cashPanelTop": "#cashTop", "cashPanelShop": "#cashShop",
            "cashVideoButton": "#cashVideo", "cashVideoText": "#cashVideoText", "root": "#root", "backButton": "#back",
            "bonusGameName": "DriveGame", "bonusGameButton": "#bonus", "bonusGameStaminaFill": "#staminaFill",
            "bonusGameStaminaText": "#staminaText", "floatingTime": 0.45, "maxFloatingPackCount": 10,
            "floatingDefaultBaseValue": 20, "skipAppearTime": 2.5}
    return {"id": V, "name": "Shop", "layer": "UI", "components": [rect(**STRETCH), comp], "children": [root]}


def status_panel(name, text_id, color, cost=False):
    pid = uid("status")
    kids = []
    comp = {"type": "ShopItemStatusPanel"}
    if cost:
        cid = uid("cost")
        kids.append(image("Coin", rect((0, 0.5), (0, 0.5), (36, 0), (34, 34)), "#ffffff", sprite="UI/Icons/Cash"))
        if color != "#ffffff":
            kids.append(image("Lock", rect((1, 0.5), (1, 0.5), (-24, 0), (28, 28)), "#ffffff", sprite="UI/Icons/Lock"))
        kids.append(node("Cost", rect((0, 0), (1, 1), (20, 0), (-50, 0)),
                         [{"type": "Text", "text": "0", "fontSize": 28, "color": color, "raycastTarget": False}], id=cid))
        comp["costText"] = "#" + cid
    else:
        kids.append(label(text_id, rect(**STRETCH), 22, color))
    return node(name, rect((0, 0), (1, 0), (0, 25), (0, 50)), [comp], kids, id=pid, active=False), pid


def shop_item():
    panels = []
    ids = []
    for name, text, color, cost in [("Cash", None, "#ffffff", True), ("CashNotEnough", None, "#ff6b6b", True),
                                    ("Owned", "SHOP_OWNED", "#c8d0e0", False), ("CashSelected", "BTN_BUY", "#4cd964", False),
                                    ("CashNotEnoughSelected", "SHOP_NOT_ENOUGH_CASH", "#ff6b6b", False),
                                    ("OwnedSelected", "SHOP_SELECTED", "#ffcc33", False)]:
        p, pid = status_panel(name, text, color, cost)
        panels.append(p)
        ids.append("#" + pid)
    return {"id": "item", "name": "ShopItem", "layer": "UI",
            "components": [rect(size=(200, 200)), {"type": "Image", "color": "#2a3656", "sprite": "UI/Sprites/Panel",
                                                   "imageType": 1}, {"type": "Button"}, {"type": "ButtonPress"},
                           {"type": "ShopItemButton", "highlightImages": ["#item"], "button": "#item",
                            "normalColor": "#2a3656", "selectedColor": "#44598f", "activeObject": "#active",
                            "statusPanels": ids, "normalIcon": "#icon", "skinIcon": "#skin"}],
            "children": [image("Icon", rect((0.5, 1), (0.5, 1), (0, -75), (130, 110)), "#ffffff", id="icon"),
                         image("Skin", rect((0.5, 1), (0.5, 1), (0, -75), (110, 110)), "#ffffff", id="skin",
                               sprite="UI/Icons/Shop/skin", active=False),
                         node("Equipped", rect((1, 1), (1, 1), (-26, -26), (40, 40)),
                              [{"type": "Image", "color": "#37c35a", "raycastTarget": False, "sprite": "UI/Sprites/Pill",
                                "imageType": 1}],
                              [icon("Check", 28)], id="active", active=False)] + panels}


# ---- the small views ----

def panel_box(children, size=(600, 700)):
    return node("Panel", rect(size=size), [{"type": "Image", "color": "#1f2a44", "raycastTarget": True,
                                             "sprite": "UI/Sprites/Panel", "imageType": 1}], children)


def settings_view():
    V = "view"
    return view("Settings", {"type": "SettingsView", "musicButtonImage": "#music", "sfxButtonImage": "#sfx",
                             "languageImage": "#flag", "crossPromoButton": "#xpromo",
                             "soundButtonColors": ["#4cd964", "#6b7280"], "versionText": "#version",
                             "cheatText": "#cheat", "supportEmail": "support@minicars.example",
                             "chatLink": "https://minicars.example/community", "calibrationPanel": "#calibration",
                             "calibrationBeat": "#calibrationBeat", "calibrationProgress": "#calibrationProgress",
                             "latencyText": "#latency"}, [
        panel_box([
            label("SETTINGS_TITLE", rect((0.5, 1), (0.5, 1), (0, -60), (500, 70)), 48),
            button("Music", rect((0.5, 1), (0.5, 1), (-130, -200), (220, 140)), call(V, "SettingsView", "OnMusicClick"),
                   None, "#4cd964", id="music",
                   children=[icon("Music", 60, (0, 24)), label("SETTINGS_MUSIC", rect((0, 0), (1, 0), (0, 30), (-16, 44)), 28,
                                                               material="shadow")]),
            button("Sound", rect((0.5, 1), (0.5, 1), (130, -200), (220, 140)), call(V, "SettingsView", "OnSFXClick"),
                   None, "#4cd964", id="sfx",
                   children=[icon("Sound", 60, (0, 24)), label("SETTINGS_SOUND", rect((0, 0), (1, 0), (0, 30), (-16, 44)), 28,
                                                               material="shadow")]),
            button("Language", rect((0.5, 1), (0.5, 1), (0, -350), (480, 100)), call(V, "SettingsView", "OnLanguageClick"),
                   None, "#3a4a6b", id="language",
                   children=[image("Flag", rect((0, 0.5), (0, 0.5), (60, 0), (80, 54)), "#ffffff", id="flag"),
                             label("SETTINGS_LANGUAGE", rect((0, 0), (1, 1), (50, 0), (-110, 0)), 32)]),
            button("Support", rect((0.5, 1), (0.5, 1), (0, -470), (480, 100)), call(V, "SettingsView", "OnEmailCliak"),
                   "SETTINGS_SUPPORT", "#3a4a6b", id="support"),
            # The panel's lower left corner, between the support button and the version line.
            cross_promo_button(rect((0, 0), (0, 0), (95, 205), XPROMO_SIZE)),
            node("Version", rect((0.5, 0), (0.5, 0), (0, 40), (400, 40)),
                 [{"type": "Text", "text": "", "fontSize": 24, "color": "#9aa4b8", "raycastTarget": False}], id="version"),
            node("Cheat", rect((0.5, 0), (0.5, 0), (0, 90), (400, 40)),
                 [{"type": "Text", "text": "", "fontSize": 24, "color": "#ffcc33", "raycastTarget": False}], id="cheat"),
            # The rhythm levels' timing, right of the cross-promotion card.
            button("Timing", rect((0.5, 1), (0.5, 1), (110, -590), (280, 100)), call(V, "SettingsView", "OnCalibrateClick"),
                   None, "#3a4a6b", id="timing",
                   children=[label("SETTINGS_LATENCY", rect((0, 0), (1, 1), (0, 4), (-20, -16)), size=30, material="shadow",
                                   id="timingLabel")]),
            node("Latency", rect((0.5, 1), (0.5, 1), (110, -665), (280, 40)),
                 [{"type": "Text", "text": "", "fontSize": 24, "color": "#9aa4b8", "raycastTarget": False, "bestFit": True,
                   "minFontSize": 16, "maxFontSize": 24}], id="latency"),
            button("Close", rect((1, 1), (1, 1), (-50, -50), (80, 80)), call(V, "SettingsView", "OnClose"), None,
                   "#e0483e", id="close", icon_name="Close", round_=True),
            # Over the whole panel while the click track plays: a tap anywhere counts, on the press.
            node("Calibration", rect(**STRETCH),
                 [{"type": "Image", "color": "#101828", "raycastTarget": True, "sprite": "UI/Sprites/Panel", "imageType": 1},
                  {"type": "TapPad", "onTap": call(V, "SettingsView", "OnCalibrationTap")}],
                 [label("SETTINGS_CALIBRATE_HINT", rect((0.5, 1), (0.5, 1), (0, -140), (540, 140)), 44, id="calibrationHint"),
                  node("Beat", rect(size=(220, 220)),
                       [{"type": "Image", "color": "#ffd43b", "raycastTarget": False, "sprite": "UI/Sprites/Pill",
                         "imageType": 1}], id="calibrationBeat"),
                  node("Progress", rect((0.5, 0), (0.5, 0), (0, 140), (400, 60)),
                       [{"type": "Text", "text": "", "fontSize": 40, "color": "#ffffff", "raycastTarget": False}],
                       id="calibrationProgress")],
                 id="calibration", active=False),
        ], size=(620, 900))])


def language_view(count):
    V = "view"
    buttons, buttonIds, imageIds = [], [], []
    for i in range(count):
        bid, fid = "lang%d" % i, "flag%d" % i
        col, row = i % 2, i // 2
        buttons.append(node("Language%d" % i, rect((0.5, 1), (0.5, 1), (-130 + 260 * col, -160 - 110 * row), (230, 96)),
                            [{"type": "Image", "color": "#ffffff"}, {"type": "Button"}],
                            [image("Flag", rect(size=(120, 80)), "#ffffff", id=fid)], id=bid))
        buttonIds.append("#" + bid)
        imageIds.append("#" + fid)
    return view("Language", {"type": "LanguageView", "languageButtonImages": buttonIds, "languageImages": imageIds,
                             "spriteColors": ["#ffcc33", "#3a4a6b"]}, [
        panel_box([label("SETTINGS_LANGUAGE", rect((0.5, 1), (0.5, 1), (0, -60), (500, 70)), 44)] + buttons + [
            button("Close", rect((1, 1), (1, 1), (-50, -50), (80, 80)), call(V, "LanguageView", "OnClose"), None,
                   "#e0483e", id="close", icon_name="Close", round_=True)],
            size=(620, 260 + 110 * ((count + 1) // 2)))])


def simple_popup(name, comp, title, text, buttons):
    return view(name, comp, [panel_box([
        label(title, rect((0.5, 1), (0.5, 1), (0, -70), (540, 80)), 44),
        label(text, rect((0.5, 0.5), (0.5, 0.5), (0, 40), (540, 240)), 32) if text else
        node("Spacer", rect(size=(1, 1)))] + buttons, size=(620, 600))])


def end_game_view():
    """Every level finished: the thanks, then what there is to do: play the levels again, the garage,
    the bonus game, and the cross-promotion card."""
    V = "view"
    return view("EndGame", {"type": "EndGameView", "crossPromoButton": "#xpromo"}, [panel_box([
        label("END_GAME_TITLE", rect((0.5, 1), (0.5, 1), (0, -70), (540, 80)), 44),
        label("END_GAME_TEXT", rect((0.5, 1), (0.5, 1), (0, -200), (540, 150)), 32),
        button("PlayAgain", rect((0.5, 1), (0.5, 1), (0, -350), (440, 110)), call(V, "EndGameView", "OnPlayAgain"),
               "BTN_PLAY_AGAIN", "#f08c00", id="playAgain", text_size=44),
        button("Garage", rect((0.5, 1), (0.5, 1), (-115, -490), (210, 120)), call(V, "EndGameView", "OnOpenShop"),
               None, "#3a4a6b", id="garage",
               children=[icon("Garage", 60, (0, 18)),
                         label("SHOP_TITLE", rect((0, 0), (1, 0), (0, 26), (-16, 36)), 24, material="shadow")]),
        button("Bonus", rect((0.5, 1), (0.5, 1), (115, -490), (210, 120)), call(V, "EndGameView", "OnBonusGame"),
               None, "#9b59b6", id="bonus",
               children=[label("SHOP_BONUS_GAME", rect((0, 0), (1, 1), (0, 0), (-16, -16)), 28, material="shadow")]),
        # Under the buttons.
        cross_promo_button(rect((0.5, 0), (0.5, 0), (0, 112), XPROMO_SIZE))], size=(620, 860))])


def main():
    items = read_items()
    write("UI/Views/Shop.json", shop_view())
    write("UI/Views/Parts/ShopItem.json", shop_item())
    write("UI/Views/Parts/ShopEmptyItem.json",
          {"name": "Empty", "layer": "UI", "components": [rect(size=(200, 200)),
                                                           {"type": "Image", "color": "#2a365660", "raycastTarget": False}]})
    write("UI/Views/Parts/ShopPageDot.json",
          {"name": "Dot", "layer": "UI", "components": [rect(size=(24, 24)),
                                                         {"type": "Image", "color": "#ffffff", "raycastTarget": False}]})
    write("UI/Views/Settings.json", settings_view())
    langs = [l for l in open(os.path.join(ROOT, "LangList.txt")).read().split() if l]
    write("UI/Views/Language.json", language_view(len(langs)))
    V = "view"
    write("UI/Views/Rate.json", simple_popup("Rate", {"type": "RateView"}, "BTN_RATE", None, [
        button("Rate", rect((0.5, 0), (0.5, 0), (0, 200), (400, 110)), call(V, "RateView", "OnRate"), "BTN_RATE",
               "#4cd964", id="rate"),
        button("Later", rect((0.5, 0), (0.5, 0), (0, 70), (400, 90)), call(V, "RateView", "OnClose"), "BTN_LATER",
               "#3a4a6b", id="later")]))
    write("UI/Views/PlayApart.json", simple_popup("PlayApart", {"type": "PlayApartView"}, "GAME_TITLE", None, [
        button("Ok", rect((0.5, 0), (0.5, 0), (0, 90), (400, 110)), call(V, "PlayApartView", "OnClose"), "BTN_OK",
               "#4cd964", id="ok")]))
    write("UI/Views/EndGame.json", end_game_view())
    write("UI/Views/BonusGameWarning.json", simple_popup(
        "BonusGameWarning", {"type": "BonusGameWarningPopup", "cashButton": "#cash", "videoButton": "#video",
                             "cashText": "#cashText"}, "SHOP_ENERGY", None, [
            button("Cash", rect((0.5, 0), (0.5, 0), (0, 320), (420, 110)), call(V, "BonusGameWarningPopup", "OnCashClicked"),
                   None, "#2d6cdf", id="cash",
                   children=[image("Coin", rect((0, 0.5), (0, 0.5), (70, 0), (56, 56)), "#ffffff", sprite="UI/Icons/Cash"),
                             node("CashText", rect(**STRETCH), [{"type": "Text", "text": "0", "fontSize": 40,
                                                                 "color": "#ffffff", "raycastTarget": False}],
                                  id="cashText")]),
            button("Video", rect((0.5, 0), (0.5, 0), (0, 190), (420, 110)), call(V, "BonusGameWarningPopup", "OnVideoClicked"),
                   "BTN_WATCH_VIDEO", "#37c35a", id="video", icon_name="Video"),
            button("Close", rect((0.5, 0), (0.5, 0), (0, 70), (300, 80)), call(V, "BonusGameWarningPopup", "Close"),
                   "BTN_CLOSE", "#3a4a6b", id="close")]))
    write("UI/Views/Splash.json", {"id": V, "name": "Splash", "layer": "UI",
                                   "components": [rect(**STRETCH), {"type": "SplashView", "isFullscreen": True,
                                                                    "logo": "#logo", "background": "#bg",
                                                                    "title": "#title", "fadingTime": 1,
                                                                    "hideTime": 0.35}],
                                   "children": [image("Background", rect(**STRETCH), "#1f2a44", id="bg", raycast=True),
                                                node("Logo", rect(pos=(0, 80), size=(560, 280)),
                                                     # The badge and the title under it fade in and out together.
                                                     [{"type": "Image", "color": "#ffffff", "raycastTarget": False,
                                                       "sprite": "UI/Sprites/Logo", "preserveAspect": True}],
                                                     [label("GAME_TITLE", rect((0, 0), (1, 0), (0, -80), (0, 120)), 96,
                                                            material="outline", id="title")], id="logo")]})
    write("UI/Views/Debug.json", view("Debug", {"type": "DebugView", "logText": "#log", "consolePanel": "#console",
                                                 "logScrollRect": "#scroll", "isFullscreen": False}, [
        # Above the console's command line (the overlay's band from a tenth of the height up).
        node("Console", rect((0, 0.14), (1, 1), (0, 0), (0, 0)), [{"type": "Image", "color": "#000000c0"}], [
            node("Scroll", rect(**STRETCH), [{"type": "ScrollRect"}, {"type": "RectMask2D"}], [
                node("Log", rect((0, 1), (1, 1), (0, 0), (0, 2000), (0.5, 1)),
                     [{"type": "Text", "text": "", "fontSize": 20, "color": "#ffffff", "alignment": 0,
                       "raycastTarget": False}], id="log")], id="scroll")], id="console", active=False),
        button("Console", rect((0, 0), (0, 0), (110, 80), (180, 80)), call(V, "DebugView", "ToggleConsole"), None,
               "#3a4a6b", id="toggleConsole", children=[label("LOG", rect(**STRETCH), 28, raw=True)]),
        button("HUD", rect((0, 0), (0, 0), (300, 80), (180, 80)), call(V, "DebugView", "ToggleHUD"), None, "#3a4a6b",
               id="toggleHud", children=[label("HUD", rect(**STRETCH), 28, raw=True)]),
        button("Reset", rect((0, 0), (0, 0), (455, 80), (110, 80)), call(V, "DebugView", "ResetGame"), None,
               "#6b4a3a", id="reset", children=[label("RESET", rect(**STRETCH), 28, raw=True)]),
        # The same size of word as the other buttons of the row.
        button("Close", rect((1, 0), (1, 0), (-110, 80), (180, 80)), call(V, "DebugView", "OnClose"), None,
               "#8a2b2b", id="close", children=[label("BTN_CLOSE", rect(**STRETCH), 28, material="shadow")])], backdrop=None))

    # ---- shop cars, skin materials and the turntable scene ----
    for name, it in items.items():
        path = it.get("dataPath", "")
        # The car models come from scripts/make_car_models.py.
        if it.get("category", "").startswith("skin") and path.startswith("Materials/"):
            write(path + ".json", {"color": it.get("iconColor", "#ffffff"), "texture": ""})
    write("Scenes/Shop.json", shop_scene())


def shop_scene():
    return {"objects": [
        {"id": "root", "name": "ShopRoot", "children": [
            {"name": "Floor", "position": [0, -0.05, 0], "scale": [40, 0.1, 40],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": "#2b3550"}]},
            {"name": "Turntable", "position": [0, 0.05, 0], "scale": [4.2, 0.2, 4.2],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": "#5a5f6e"}]},
            {"id": "carRoot", "name": "CarRoot", "position": [0, 0.15, 0]},
            {"id": "camRoot", "name": "CameraRoot", "rotation": [0, 200, 0], "children": [
                {"name": "Camera", "tag": "MainCamera", "position": [0, 2.6, -7.5], "rotation": [14, 0, 0],
                 "components": [{"type": "Camera", "fieldOfView": 45, "depth": 10, "backgroundColor": "#6d86b8", "clearFlags": 0}]},
                {"id": "shopCam", "name": "ShopCamera", "tag": "MainCamera", "position": [0, 5.6, -8.4],
                 "rotation": [40, 0, 0],
                 "components": [{"type": "Camera", "fieldOfView": 45, "depth": 0, "backgroundColor": "#6d86b8", "clearFlags": 0}]}]},
            {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "ambient": 0.45}]},
            {"name": "Turn", "components": [{"type": "TouchSurface"},
                                            {"type": "ShopScene", "carRoot": "#carRoot", "root": "#root",
                                             "cameraRoot": "#camRoot", "shopCamera": "#shopCam",
                                             "draggingRotateSpeedMax": 360, "draggingRotateSpeedMin": 12,
                                             "dragSpeedDecel": 240, "rotateScale": 300}]}]}]}


if __name__ == "__main__":
    sys.exit(main())
