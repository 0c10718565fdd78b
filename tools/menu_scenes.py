#!/usr/bin/env python3
"""Writes the menus: data/scenes/main menu.json and the in-mission "UI Root" template
data/templates/mission_ui.json. Deterministic; run it after changing the layout here:

    python3 tools/menu_scenes.py            (--check: only say whether the files are up to date)

The layout is the 800 x 480 reference; widgets keep their distance from their anchor."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_parts import write_or_check  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# The levels in play order, as the game reads them (data/campaign.json).
with open(os.path.join(ROOT, "campaign.json")) as f:
    CAMPAIGN = json.load(f)["levels"]
LEVELS = [(l["scene"], l["name"], l["card"]) for l in CAMPAIGN]  # scene, display name, card colour
DIFFICULTIES = [("Easy", [0.36, 0.78, 0.42]), ("Medium", [0.96, 0.72, 0.2]), ("Hard", [0.92, 0.32, 0.26])]
# From this level on, a level's briefings stay hidden until its selection handler shows them.
FIRST_HIDDEN_BRIEFINGS = 6


def allowance(m):  # gun, rockets, guided missiles of mission m
    a = CAMPAIGN[(m - 1) // 3]["allowance"][["easy", "medium", "hard"][(m - 1) % 3]]
    return a["gun"], a["rockets"], a["missiles"]


AMBER = [0.98, 0.7, 0.2, 1]
SLATE = [0.28, 0.36, 0.46, 0.95]
RED = [0.82, 0.26, 0.22, 1]
DARK_TEXT = [0.09, 0.07, 0.04, 1]
LIGHT = [0.96, 0.96, 0.96, 1]
MUTED = [0.78, 0.84, 0.9, 1]
WARN = [1, 0.62, 0.4, 1]
EVERYWHERE = [-1200, -1200, 3200, 2880]  # a dim that covers any window shape


def text(name, rect, s, size=20, anchor="Center", color=None, align="MiddleCenter", bold=True, wrap=False, shadow=True):
    f = {"rect": rect, "anchor": anchor, "text": s, "fontSize": size, "alignment": align}
    if color:
        f["color"] = color
    if not bold:
        f["font"] = "DejaVuSans"
    if wrap:
        f["wordWrap"] = True
    if not shadow:
        f["shadow"] = False
    return {"name": name, "components": [{"type": "UiText", "fields": f}]}


def image(name, rect, color, sprite=None, anchor="Center", children=None, raycast=True, active=True, extra=None):
    f = {"rect": rect, "anchor": anchor, "color": color}
    if sprite:
        f["sprite"] = sprite
    if not raycast:
        f["raycastTarget"] = False
    if extra:
        f.update(extra)
    o = {"name": name, "components": [{"type": "UiImage", "fields": f}]}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def call(target, method, arg=None):
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, rect, label, calls, anchor="Center", color=AMBER, size=20, children=None, active=True):
    dark = color is AMBER
    o = {"name": name, "components": [
        {"type": "UiImage", "fields": {"rect": rect, "anchor": anchor, "sprite": "ui_button", "color": color}},
        {"type": "UiText", "fields": {"rect": rect, "anchor": anchor, "text": label, "fontSize": size,
                                      "color": DARK_TEXT if dark else LIGHT, "shadow": not dark}},
        {"type": "UiButton", "fields": {"onClick": calls}}]}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def panel(name, children, active=True, dim=0.62, tint=(0.02, 0.04, 0.07)):
    o = {"name": name, "components": [{"type": "UiPanel", "fields": {
        "rect": EVERYWHERE, "background": [tint[0], tint[1], tint[2], dim]}}], "children": children}
    if not active:
        o["active"] = False
    return o


def card(name, rect, children=(), anchor="Center"):
    return image(name, rect, [1, 1, 1, 1], "ui_card", anchor, list(children))


def dialog(name, title, body, buttons, active=False, tint=(0.02, 0.04, 0.07), width=360, height=200, body_at=(62, 50)):
    x, y = 400 - width / 2, 240 - height / 2
    kids = [card("Card", [x, y, width, height]),
            text("Title", [x, y + 18, width, 40], title, 28)]
    if body:
        top, tall = body_at
        kids.append(text("Body", [x + 20, y + top, width - 40, tall], body, 16, color=MUTED, bold=False, wrap=True))
    return panel(name, kids + buttons, active, tint=tint)


# ------------------------------------------------------------------------------------------------
# Settings and keys: the same screens in the main menu and behind the pause panel
# ------------------------------------------------------------------------------------------------
# Two columns of rows; (None, title) starts a group of its own under a heading.
SETTING_COLUMNS = [
    [("mouseSensitivity", "MOUSE SENSITIVITY"), ("invertPitch", "INVERT PITCH"), ("pauseOnFocusLoss", "PAUSE ON FOCUS LOSS"),
     ("lockTone", "LOCK-ON TONE"), ("missileWarning", "MISSILE WARNING"), ("hitMarker", "HIT MARKER"),
     ("enemyArrows", "ENEMY ARROWS"), ("hudSize", "HUD SIZE")],
    [("musicVolume", "MUSIC VOLUME"), ("effectsVolume", "EFFECTS VOLUME"), ("fullscreen", "WINDOW MODE"),
     ("vsync", "VSYNC"), ("quality", "QUALITY"), ("fpsCounter", "FPS COUNTER"),
     (None, "TOUCH AND TILT"), ("touchControls", "TOUCH CONTROLS"), ("tiltSensitivity", "TILT SENSITIVITY"),
     ("tiltRange", "TILT RANGE")],
]
ZONES = [("forward", "FORWARD"), ("backward", "BACKWARD"), ("gun", "GUN"), ("rockets", "ROCKETS"),
         ("guided missile", "GUIDED MISSILE")]
ACTIONS = ZONES + [("climb", "CLIMB"), ("descend", "DESCEND"), ("level", "LEVEL THE NOSE")]
# Each action's key, first and second gamepad button: the row's buttons, named as the game finds them.
SLOTS = [("Key", "RebindKey"), ("Button", "RebindButton"), ("Second Button", "RebindSecondButton")]
CONTROLS_TEXT = ("Steer: arrows / A D, right-drag    Level: L    Pause: Esc\n"
                 "Thrust: W / S    Climb: E    Descend: Q\n"
                 "Gun: Space    Rockets: R    Guided missile: F")


def setting_row(sid, label, x, y, R):
    return image(sid, [x, y, 352, 32], [1, 1, 1, 0.07], raycast=False, children=[
        text("Label", [x + 12, y, 178, 32], label, 13, align="MiddleLeft", color=MUTED),
        button("Down", [x + 194, y + 2, 34, 28], "<", [call(R, "SettingDown", sid)], color=SLATE, size=16),
        text("Value", [x + 230, y, 84, 32], "", 14),
        button("Up", [x + 314, y + 2, 34, 28], ">", [call(R, "SettingUp", sid)], color=SLATE, size=16)])


def settings_panels(R, in_mission):
    rows = []
    for c, column in enumerate(SETTING_COLUMNS):
        y = 70
        for sid, label in column:
            if sid is None:
                rows.append(text("Group " + label.title(), [40 + c * 368, y + 2, 352, 20], label, 12, color=AMBER,
                                 align="MiddleLeft"))
                y += 24
                continue
            rows.append(setting_row(sid, label, 40 + c * 368, y, R))
            y += 34
    bottom = [button("Back", [24, 420, 140, 44], "BACK", [call(R, "CloseSettings")], anchor="BottomLeft", color=SLATE, size=18),
              button("Keys", [640, 420, 140, 44], "KEYS", [call(R, "OpenKeys")], anchor="BottomRight", size=18)]
    if in_mission:
        bottom.append(button("Recalibrate", [300, 420, 200, 44], "RECALIBRATE NOW", [call(R, "Recalibrate")],
                             anchor="Bottom", color=SLATE, size=15))
    settings = panel("Settings Panel", [
        card("Card", [24, 12, 752, 392]),
        text("Title", [200, 22, 400, 40], "SETTINGS", 28),
        *rows, *bottom], active=False, dim=0.72)
    key_rows = []
    for i, (action, label) in enumerate(ACTIONS):
        y = 82 + i * 33
        key_rows.append(image(action, [110, y, 580, 30], [1, 1, 1, 0.07], raycast=False, children=[
            text("Label", [122, y, 150, 30], label, 12, align="MiddleLeft", color=MUTED)] + [
            button(name, [276 + k * 138, y + 2, 132, 26], "", [call(R, method, action)], color=SLATE, size=12)
            for k, (name, method) in enumerate(SLOTS)]))
    keys = panel("Keys Panel", [
        card("Card", [96, 16, 608, 392]),
        text("Title", [200, 24, 400, 36], "KEYS AND BUTTONS", 24),
        text("Hint", [116, 58, 568, 20], "Key, gamepad button and second button: click one, then press the new one",
             12, color=MUTED, bold=False),
        *key_rows,
        text("Prompt", [116, 348, 568, 54], "", 14, color=[1, 0.86, 0.5, 1], bold=False, wrap=True),
        button("Back", [24, 420, 140, 44], "BACK", [call(R, "CloseKeys")], anchor="BottomLeft", color=SLATE, size=18),
        button("Restore", [560, 420, 220, 44], "RESTORE DEFAULTS", [call(R, "RestoreKeys")], anchor="BottomRight",
               color=SLATE, size=15)], active=False, dim=0.72)
    return settings, keys


def settings_menu(base, back_to, cards):
    return {"type": "SettingsMenu", "fields": {"panel": base + "Settings Panel", "backTo": back_to,
                                               "keysPanel": base + "Keys Panel", "prompt": base + "Keys Panel/Prompt",
                                               "controlsCards": cards}}


# ------------------------------------------------------------------------------------------------
# Main menu
# ------------------------------------------------------------------------------------------------
def main_menu():
    R = "@UI Root"
    menu = [
        image("Shade", [-1200, -1200, 1800, 2880], [0.02, 0.04, 0.07, 0.5], "ui_shade", anchor="Left", raycast=False),
        text("Title", [40, 96, 380, 80], "SKYFANG", 68, anchor="Left", align="MiddleLeft"),
        text("Subtitle", [44, 164, 380, 24], "ATTACK HELICOPTER COMBAT", 16, anchor="Left", align="MiddleLeft",
             color=[0.98, 0.74, 0.3, 1]),
        button("Play", [44, 214, 240, 56], "PLAY", [call(R, "PressedPlayMainMenu")], anchor="Left", size=26),
        button("Settings", [44, 282, 240, 44], "SETTINGS", [call(R, "OpenSettings")], anchor="Left", color=SLATE, size=18),
        button("Exit", [44, 338, 240, 44], "EXIT", [call(R, "PressedExitMainMenu"), call("@UI Root/Menu", "setActive", False)],
               anchor="Left", color=SLATE, size=18),
        button("Sound On", [24, 420, 150, 40], "SOUND: ON", [call(R, "SettingSound")], anchor="BottomLeft", color=SLATE, size=15),
        button("Sound Off", [24, 420, 150, 40], "SOUND: OFF", [call(R, "SettingSound")], anchor="BottomLeft", color=SLATE,
               size=15, active=False),
        button("Music On", [184, 420, 150, 40], "MUSIC: ON", [call(R, "SettingMusic")], anchor="BottomLeft", color=SLATE, size=15),
        button("Music Off", [184, 420, 150, 40], "MUSIC: OFF", [call(R, "SettingMusic")], anchor="BottomLeft", color=SLATE,
               size=15, active=False),
        button("Share", [440, 428, 80, 32], "SHARE", [call(R, "OnAndroidTextSharingClick")], anchor="BottomRight", color=SLATE, size=13),
        button("Rate", [528, 428, 80, 32], "RATE", [call(R, "Rateus")], anchor="BottomRight", color=SLATE, size=13),
        button("More", [616, 428, 80, 32], "MORE", [call(R, "moreaps")], anchor="BottomRight", color=SLATE, size=13),
        button("Privacy", [704, 428, 80, 32], "PRIVACY", [call(R, "Privacy")], anchor="BottomRight", color=SLATE, size=13),
    ]
    exit_dialog = dialog("Exit Panel", "Leave Skyfang?", "Your progress is saved.", [
        button("No", [230, 268, 160, 46], "STAY", [call(R, "PressedNoExitGame"), call("@UI Root/Exit Panel", "setActive", False),
                                                  call("@UI Root/Menu", "setActive", True)]),
        button("Yes", [410, 268, 160, 46], "QUIT", [call(R, "PressedYesExitGame")], color=RED),
    ])

    # Level select: rows of five cards, two rows at full size, more rows in smaller cards so they
    # stay between the hint and the BACK button; a lock over every level not yet open.
    rows = (len(LEVELS) + 4) // 5
    scale = min(1.0, (410 - 92) / (rows * 150 - 14))

    def sc(v):  # a length on the card, at the grid's scale
        return v if scale == 1 else int(round(v * scale))

    left = 36 + (728 - (sc(148) * 5 - sc(12))) // 2
    cards = []
    for i, (scene, title, col) in enumerate(LEVELS):
        n = i + 1
        x, y = left + (i % 5) * sc(148), 92 + (i // 5) * sc(150)
        rect = [x, y, sc(136), sc(136)]
        calls = [call(R, "level%d" % n), call(R, "SelectLevel", "@UI Root/Level Select/" + scene)]
        if n >= FIRST_HIDDEN_BRIEFINGS:
            calls.append(call(R, "selectionlevel" if n == 7 else "selectionlevel%d" % n))
        # Opaque: nothing of the card may show round a locked level's padlock.
        lock = image("Lock", rect, [0.03, 0.04, 0.06, 1], children=[
            image("Padlock", [x + sc(44), y + sc(26), sc(48), sc(48)], [1, 1, 1, 0.9], "ui_lock", raycast=False),
            text("Locked", [x, y + sc(84), sc(136), sc(24)], "LOCKED", sc(14), color=MUTED)], active=n >= 2)
        cards.append({"name": scene, "components": [
            {"type": "UiImage", "fields": {"rect": rect, "anchor": "Center", "sprite": "ui_button", "color": col + [1]}},
            {"type": "UiButton", "fields": {"onClick": calls}}], "children": [
            image("Picture", [x + sc(6), y + sc(6), sc(124), sc(70)], [1, 1, 1, 1], "ui_level_%d" % n, raycast=False),
            text("Number", [x + sc(10), y + sc(8), sc(30), sc(28)], str(n), sc(22)),
            # Long names ("DESERT CANYON") in a smaller size, to stay inside the card.
            text("Name", [x, y + sc(82), sc(136), sc(24)], title.upper(), sc(15 if len(title) <= 10 else 13)),
            text("Missions", [x, y + sc(106), sc(136), sc(20)], "MISSIONS %d-%d" % (3 * n - 2, 3 * n), sc(11),
                 color=[1, 1, 1, 0.8], bold=False),
            # The level's best stars over its three missions, lit by the game once one is cleared.
            {"name": "Stars", "active": False, "children": [
                image("Star %d" % k, [x + sc(78 + 17 * (k - 1)), y + sc(10), sc(16), sc(16)], [0.3, 0.33, 0.38, 0.9], "ui_star",
                      raycast=False)
                for k in (1, 2, 3)]},
            lock]})
    level_select = panel("Level Select", [
        text("Title", [200, 28, 400, 44], "SELECT LEVEL", 32),
        text("Hint", [150, 64, 500, 20], "Clear any mission of a level to open the next one", 13, color=MUTED, bold=False),
        *cards,
        button("Back", [24, 420, 140, 44], "BACK", [call(R, "PressedBackSelectLevel"), call("@UI Root/Level Select", "setActive", False),
                                                    call("@UI Root/Menu", "setActive", True)], anchor="BottomLeft", color=SLATE, size=18),
        panel("Loading", [text("Text", [200, 220, 400, 40], "LOADING", 24, color=MUTED)], active=False, dim=0.55),
    ], active=False)

    # One panel per level: its objective and a briefing card per difficulty.
    level_panels = []
    for i, (scene, title, col) in enumerate(LEVELS):
        n = i + 1
        briefs = []
        for d, (dname, dcol) in enumerate(DIFFICULTIES):
            m = 3 * i + d + 1
            gun, rockets, guided = allowance(m)
            x = 76 + d * 222
            path = "@UI Root/Level%d/Mission%dBriefing" % (n, m)
            b = card("Mission%dBriefing" % m, [x, 170, 204, 226], [
                text("Difficulty", [x, 184, 204, 34], dname.upper(), 26, color=dcol + [1]),
                text("Number", [x, 218, 204, 20], "MISSION %d" % m, 13, color=MUTED, bold=False),
                text("Ammo", [x + 16, 242, 172, 64], "Gun  %d\nRockets  %d\nMissiles  %d" % (gun, rockets, guided), 14,
                     bold=False, align="MiddleCenter"),
                # The mission's best clear, written by the game.
                text("Record", [x, 306, 204, 20], "", 12, color=AMBER, bold=False),
                button("Play", [x + 32, 330, 140, 46], "PLAY", [call(R, "PressedPlayMissionBriefing", path)], size=20)])
            if n >= FIRST_HIDDEN_BRIEFINGS:
                b["active"] = False  # shown by the level's selection handler
            briefs.append(b)
        level_panels.append(panel("Level%d" % n, [
            text("Title", [100, 26, 600, 44], "LEVEL %d  -  %s" % (n, title.upper()), 30),
            # The game writes the objective, as every screen that shows it does.
            text("Objective", [110, 74, 580, 80], "", 17, color=MUTED, bold=False, wrap=True),
            *briefs,
            button("Back", [24, 420, 140, 44], "BACK", [call(R, "backlevelpanel")], anchor="BottomLeft", color=SLATE, size=18),
        ], active=False))

    briefing_fields = {}
    for n in range(FIRST_HIDDEN_BRIEFINGS, len(LEVELS) + 1):
        for d, suffix in enumerate(["easy", "medium", "hard"]):
            if n == 6:
                suffix = ["Easy", "Medium", "hard"][d]
            briefing_fields["missionbreifing%d%s" % (n, suffix)] = "@UI Root/Level%d/Mission%dBriefing" % (n, 3 * (n - 1) + d + 1)

    gui = {"menupanel": "@UI Root/Menu", "exitpanel": "@UI Root/Exit Panel", "levelselectpanel": "@UI Root/Level Select",
           "loadingSequence": "@UI Root/Level Select/Loading",
           "soundon": "@UI Root/Menu/Sound On", "soundoff": "@UI Root/Menu/Sound Off",
           "musicon": "@UI Root/Menu/Music On", "musicoff": "@UI Root/Menu/Music Off"}
    for n in range(1, len(LEVELS) + 1):
        gui["img%d" % n] = "@UI Root/Level Select/%s/Lock" % LEVELS[n - 1][0]
        gui["Level%dmission" % n] = "@UI Root/Level%d" % n
    gui.update(briefing_fields)
    settings, keys = settings_panels(R, False)
    backs = ["@UI Root/Keys Panel/Back", "@UI Root/Settings Panel/Back", "@UI Root/Exit Panel/No", "@UI Root/Level Select/Back"] + ["@UI Root/Level%d/Back" % n for n in range(1, len(LEVELS) + 1)] + \
            ["@UI Root/Menu/Exit"]

    ui_root = {"name": "UI Root", "components": [
        {"type": "AllGUI", "fields": gui},
        {"type": "MenuNavigator", "fields": {"backButtons": backs}},
        settings_menu("@UI Root/", "@UI Root/Menu", []),
        {"type": "soundsystem", "fields": {"moreButton": "@UI Root/Menu/More", "rateButton": "@UI Root/Menu/Rate",
                                           "privacyButton": "@UI Root/Menu/Privacy", "shareButton": "@UI Root/Menu/Share"}},
        # The address it shares is the build's store page, set by the soundsystem beside it.
        {"type": "ShareAndRate", "fields": {"subject": "Skyfang: attack-helicopter combat"}},
        {"type": "LevelPictures"}],
        "children": [panel("Menu", menu, dim=0), exit_dialog, level_select] + level_panels + [settings, keys]}

    return {"objects": [
        {"name": "Main Camera", "position": [0, 40, -120], "euler": [6, 0, 0], "components": [{"type": "Camera"}],
         "children": [{"name": "Music Audio", "components": [
             {"type": "AudioListener"},
             {"type": "AudioSource", "fields": {"clip": "music_menu", "music": True, "loop": True, "volume": 1.0, "spatial": False}}]}]},
        {"name": "Sun", "euler": [40, -35, 0], "components": [{"type": "Light", "fields": {
            "type": "directional", "intensity": 0.95, "color": [1, 0.94, 0.82]}}]},
        {"name": "Environment", "components": [{"type": "Environment", "fields": {
            "skyTop": [0.18, 0.4, 0.78], "skyHorizon": [0.72, 0.84, 0.93], "skyBottom": [0.45, 0.6, 0.7],
            "fogColor": [0.72, 0.82, 0.9], "fogStart": 200, "fogEnd": 1900}}]},
        {"name": "Sea", "tag": "water", "layer": "Water", "components": [{"type": "Water", "fields": {"size": 6000}}]},
        # The keys of the flight and weapon zones, read from the bindings file for the keys screen.
        {"name": "Key Defaults", "components": [{"type": "TouchController", "fields": {
            "zones": [{"name": a, "rect": [0, 0, 0, 0]} for a, _ in ZONES]}}]},
        {"name": "Helicopter", "position": [14, 37, -80], "euler": [4, 200, -6], "children": [{"template": "model_helicopter", "name": "Model"}]},
        ui_root]}


# ------------------------------------------------------------------------------------------------
# In a mission: the "UI Root" template
# ------------------------------------------------------------------------------------------------
def mission_ui():
    R = "@."
    # The health bar sits at the bottom centre, clear of the radar (top left), the old-style pause
    # and exit buttons (top centre), the ammunition counts (top right) and the touch zones.
    health = image("Health Bar", [290, 444, 220, 22], [1, 1, 1, 1], "healthbar_bg", anchor="Bottom", raycast=False, children=[
        image("Fill", [293, 447, 214, 16], [1, 1, 1, 1], "healthbar_fill", anchor="Bottom", raycast=False,
              extra={"fillMethod": "Horizontal"}),
        text("Value", [514, 440, 60, 30], "100", 20, anchor="Bottom", align="MiddleLeft"),
        text("Label", [290, 424, 220, 18], "HEALTH %", 12, anchor="Bottom", color=MUTED)])
    health["components"].append({"type": "HudSize"})  # the player's HUD size on the bar and its texts
    hud = [
        health,
        # Escape and Start pause through this button; the visible pause button is the HUD's own.
        {"name": "Pause Key", "components": [{"type": "UiButton", "fields": {
            "onClick": [call(R, "pausesetup"), call(R, "PressedPause")]}}]},
    ]
    objective = panel("Objective Panel", [
        # Below the ammunition counts of the top right, above the health bar.
        card("Card", [170, 120, 460, 298]),
        text("Mission", [170, 132, 460, 36], "MISSION", 24),
        text("Objective", [190, 172, 420, 80], "", 18, color=LIGHT, bold=False, wrap=True),
        text("Controls", [190, 256, 420, 60], CONTROLS_TEXT, 13, color=MUTED, bold=False, wrap=True),
        button("Start", [290, 348, 220, 56], "START MISSION", [call(R, "objfuntion")], size=22),
    ], dim=0.35)
    pause = dialog("Pause Panel", "PAUSED", None, [
        button("Resume", [300, 150, 200, 46], "RESUME", [call(R, "PressedResumePause")]),
        button("Settings", [300, 204, 200, 40], "SETTINGS", [call(R, "OpenSettings")], color=SLATE, size=17),
        button("Restart", [300, 252, 200, 40], "RESTART", [call(R, "PressedReplayPause")], color=SLATE, size=17),
        button("Menu", [300, 300, 200, 40], "MAIN MENU", [call(R, "PressedMenuPause")], color=SLATE, size=17),
        # The keys at a glance, now that the touch zones may be hidden.
        card("Controls Card", [150, 394, 500, 60], [
            text("Controls", [164, 396, 472, 56], CONTROLS_TEXT, 12, color=MUTED, bold=False, wrap=True)]),
    ], height=290)
    exitp = dialog("Exit Panel", "Leave the mission?", "Progress in this mission is lost.", [
        button("No", [230, 268, 160, 46], "STAY", [call(R, "PressedNoExitGame1")]),
        button("Yes", [410, 268, 160, 46], "LEAVE", [call(R, "PressedYesExitGame1")], color=RED),
    ])
    # The failed panel says why, how many enemies were left and how far the player got; the game
    # writes the lines.
    failed = dialog("Failed Panel", "MISSION FAILED", "Try again?", [
        text("Reason", [200, 188, 400, 26], "", 16, color=WARN),
        text("Progress", [200, 214, 400, 20], "", 13, color=MUTED, bold=False),
        button("Retry", [190, 268, 140, 46], "RETRY", [call(R, "PressedReplayLevelFailed")]),
        # Watches the attempt just flown, in the game's own view.
        button("Replay", [338, 268, 124, 46], "REPLAY", [call(R, "PressedWatchReplay")], color=SLATE, size=15),
        button("Menu", [470, 268, 140, 46], "MAIN MENU", [call(R, "PressedMenuLevelFailed")], color=SLATE, size=15),
    ], tint=(0.16, 0.02, 0.02), width=440, height=220, body_at=(108, 22))
    # Under the cleared panel's words, the stars earned (lit by the game) and the results: time,
    # health, kills and accuracy per weapon, with the rules the stars follow.
    stars = [image(f"Star {i}", [328 + 52 * (i - 1), 172, 40, 40], [0.3, 0.33, 0.38, 0.9], "ui_star", raycast=False)
             for i in (1, 2, 3)]
    cleared = dialog("Cleared Panel", "MISSION CLEARED", "Well flown. The next mission is unlocked.", stars + [
        text("Stats", [180, 216, 440, 24], "", 15, color=AMBER),
        text("Accuracy", [180, 240, 440, 20], "", 13, color=LIGHT, bold=False),
        text("Rules", [180, 262, 440, 18], "", 11, color=MUTED, bold=False),
        button("Next", [180, 294, 140, 46], "NEXT", [call(R, "PressedNextLevelLevelClear")]),
        # RETRY flies the mission again; REPLAY watches the attempt just flown.
        button("Retry", [328, 294, 90, 46], "RETRY", [call(R, "PressedReplayLevelClear")], color=SLATE, size=14),
        button("Replay", [426, 294, 90, 46], "REPLAY", [call(R, "PressedWatchReplay")], color=SLATE, size=14),
        button("Menu", [524, 294, 90, 46], "MENU", [call(R, "PressedMenuLevelClear")], color=SLATE, size=14),
    ], tint=(0.02, 0.1, 0.05), width=480, height=290, body_at=(52, 22))
    nextp = dialog("Next Panel", "NEXT MISSION", None, [
        text("Mission", [240, 196, 320, 30], "", 18, color=MUTED, bold=False),
        button("Play", [230, 262, 160, 46], "PLAY", [call(R, "PressedPlayNextMission")]),
        button("Back", [410, 262, 160, 46], "BACK", [call(R, "mission2setup")], color=SLATE, size=17),
    ])
    gui = {"objpanel": "@Objective Panel", "exitpanel": "@Exit Panel", "player": "@Player",
           "healthbar": "@Health Bar", "subcontrolss": "@Mission/Climb Button",
           "touchablecontrol": "@Mission/_Touch Controller", "pausebutton": "@GUI/pause", "pausepanel": "@Pause Panel",
           "leevelcomplete": "@Cleared Panel", "leevelfailed": "@Failed Panel", "Level2mission": "@Next Panel",
           "Starter": "@Mission/GameController", "missionTitle": "@Objective Panel/Mission",
           "objectiveText": "@Objective Panel/Objective", "nextMissionText": "@Next Panel/Mission",
           "failReasonText": "@Failed Panel/Reason", "clearStatsText": "@Cleared Panel/Stats"}
    settings, keys = settings_panels(R, True)
    backs = ["@Keys Panel/Back", "@Settings Panel/Back", "@Exit Panel/No", "@Pause Panel/Resume", "@Pause Key"]
    return {"root": {"name": "UI Root", "components": [
        {"type": "AllGUI", "fields": gui},
        {"type": "MenuNavigator", "fields": {"backButtons": backs}},
        # After the navigator: while it waits for a key, the navigator leaves the keys alone.
        settings_menu("@", "@Pause Panel", ["@Objective Panel/Controls", "@Pause Panel/Controls Card/Controls"]),
        {"type": "CombatCues"}],
        "children": hud + [objective, pause, exitp, failed, cleared, nextp, settings, keys]}}


def compact(v, depth=0):
    """JSON with one widget per line: objects and lists that fit stay on one line."""
    flat = json.dumps(v)
    if len(flat) + depth <= 150 or not isinstance(v, (dict, list)):
        return flat
    pad = " " * (depth + 1)
    if isinstance(v, dict):
        items = [pad + json.dumps(k) + ": " + compact(x, depth + 1) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
    items = [pad + compact(x, depth + 1) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + " " * depth + "]"


def write(rel, data, check):
    return write_or_check(os.path.join(ROOT, rel), compact(data) + "\n", check, "tools/menu_scenes.py")


if __name__ == "__main__":
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        sys.exit("usage: tools/menu_scenes.py [--check]")
    ok = write("scenes/main menu.json", main_menu(), check)
    ok = write("templates/mission_ui.json", mission_ui(), check) and ok
    sys.exit(0 if ok else 1)
