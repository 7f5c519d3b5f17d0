// Scene 0: the main menu.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Prefs.h"
#include "game/ads/FwGlobals.h"
#include "game/frontend/MainMenuScipt.h"
#include "game/frontend/MenuScenes.h"
#include "game/frontend/ScreenAnimationView.h"
#include "game/frontend/StoreWindow.h"
#include "game/scenes/InterfaceKit.h"
#include "game/scenes/MenuParts.h"

namespace pg {

// Built on first use and returned by reference, so the list lives on between calls. Its order is
// the left to right order of the store's buttons.
const std::vector<StorePackSetting>& MainMenuStorePacks() {
    static const std::vector<StorePackSetting> packs = {
        {"cash_pack_small", 5000},
        {"cash_pack_medium", 15000},
        {"cash_pack_large", 50000},
    };
    return packs;
}

// The link is put together at the moment of the call. The menus store the result as a button's
// argument while the scene is built, so a BundleId changed after that does not reach the buttons.
std::string GamePageLink() { return "https://play.google.com/store/apps/details?id=" + FwGlobals::BundleId; }

namespace {

using namespace kit;

// Has to be spelt exactly as the class is, since the calls look the component up by this text.
constexpr const char* kMenu = "MainMenuScipt";

// A toggle row: the switch button and its two indicators, one of which DefaultSet shows.
struct SwitchRow {
    // The state a row shows when built; `second` starts inactive.
    SceneObject* first;
    SceneObject* second;
};
struct SwitchDesc {
    float y = 0;
    // `op` serves both as the button's object name and as the operation its click calls, so the
    // two change together.
    std::string caption, op;
    std::string firstName, firstText;
    std::string secondName, secondText;
};
// The indicators lie on top of each other in the button's centre. At 196 by 52 on a 200 by 56
// button they leave a rim of 2 showing all round.
SwitchRow MakeSwitch(Scene& s, SceneObject* panel, SceneObject* menu, const SwitchDesc& d) {
    Label(s, panel, {.name = d.caption + "Label", .pos = {-150, d.y}, .size = {240, 56}, .text = d.caption});
    Button* b = MakeButton(s, panel, {.name = d.op, .pos = {110, d.y}, .size = {200, 56}, .color = palette::kButtonDark,
                                      .click = {menu, kMenu, d.op}});
    // The indicators take no pointer, so a press on either one reaches the switch button beneath.
    auto indicator = [&](const std::string& name, const std::string& text, Color color) {
        SceneObject* o = Panel(s, &b->Owner(), {.name = name, .size = {196, 52}, .color = color, .takesPointer = false});
        Label(s, o, {.name = "Caption", .size = {196, 52}, .text = text, .fontSize = 26});
        return o;
    };
    SceneObject* first = indicator(d.firstName, d.firstText, palette::kGood);
    SceneObject* second = indicator(d.secondName, d.secondText, palette::kBad);
    second->SetActive(false);
    return {first, second};
}

// The open button belongs to the menu, but the window hangs from the canvas as a later sibling of
// the menu, so it lies over the whole menu and is not part of the menu's own animated object.
void BuildStore(Scene& s, SceneObject* canvas, SceneObject* menuRoot) {
    // Held to the top left corner, so it stays on screen whatever the window's shape.
    Button* open = MakeButton(s, menuRoot, {.name = "StoreBtn", .anchor = kTopLeft, .pos = {10, -28}, .size = {180, 64},
                                            .label = "CASH"});
    Dialog window = MakeDialog(s, canvas, {.name = "StoreWindow", .title = "STORE", .boxSize = {760, 460},
                                           .boxColor = palette::kSolidPanel});
    Label(s, window.box, {.name = "CashLabel", .pos = {-90, 110}, .size = {160, 50}, .text = "Cash:", .fontSize = 30});
    // Holds the balance as stored when the scene is built. A later change does not show until the
    // label is written again, which is why StoreWindow is given the label.
    Text* cashText = Label(s, window.box, {.name = "CashText", .pos = {80, 110}, .size = {220, 50},
                                           .text = std::to_string(Prefs::GetInt("Cash")), .fontSize = 30});

    auto* store = window.root->AddComponent<StoreWindow>();
    store->CashText = cashText;
    // Three packs sit at x = -240, 0 and 240. A fourth would be centred at 480, outside the box,
    // whose half width is 380, so a longer list needs a new layout.
    float x = -240;
    for (const StorePackSetting& p : MainMenuStorePacks()) {
        // The two lists run in parallel: entry i of each describes the same pack, so they must be
        // filled together.
        store->itemIds.push_back(p.id);
        store->itemValues.push_back(p.value);
        Button* buy = MakeButton(s, window.box, {.name = "StoreItemsPurchase_" + p.id, .pos = {x, -10},
                                                 .size = {200, 120}, .label = std::to_string(p.value)});
        // Each button carries its own StorePack with the pack's id, so the click targets the
        // button's own object and needs no argument.
        auto* pack = buy->Owner().AddComponent<StorePack>();
        pack->window = store;
        pack->itemname = p.id;
        pack->itemId = p.id;
        Connect(buy->onClick, {&buy->Owner(), "StorePack", "Buy"});
        x += 240;
    }
    Button* close = MakeButton(s, window.box, {.name = "StoreClose", .pos = {0, -170}, .size = {220, 64},
                                               .label = "CLOSE", .color = palette::kButtonDark});
    // Both listeners outlive this function, so they capture a Ref and do nothing when the window
    // is gone.
    Ref<SceneObject> windowRef = window.root;
    open->onClick.AddListener([windowRef] {
        if (SceneObject* w = windowRef.Get()) w->SetActive(true);
    });
    close->onClick.AddListener([windowRef] {
        if (SceneObject* w = windowRef.Get()) w->SetActive(false);
    });
}

}  // namespace

// The canvas's children are created back to front: backdrop, menu, store, settings, quit dialog,
// splash. Moving a step changes what covers what. The menu's component goes in early, but its
// references are set at the end, when the objects they name exist.
void BuildMainMenu(Scene& s) {
    SceneObject* canvas = MenuCanvas(s, "MainMenuCanvas");
    FullPanel(s, canvas, "Backdrop", palette::kBackdrop, true);

    // The menu's own object: its animator's "out" is the leave animation Play waits for.
    SceneObject* menu = Fill(s, canvas, "MainMenu");
    menu->AddComponent<CanvasGroup>();
    auto* script = menu->AddComponent<MainMenuScipt>();
    // Without "in" there is no way back: once "out" has led to MainMenuOut, this controller stays
    // there. The settings panel below passes true because it has to come in again after it has
    // left.
    menu->AddComponent<Animator>(ScreenController("MainMenu", {"MainMenuIn", 0.6f, 1, 1, false},
                                                  {"MainMenuOut", 0.5f, 1, 1, false}, false));
    // Must equal the name of the out state given to the controller above.
    menu->AddComponent<ScreenAnimationView>()->outState = "MainMenuOut";

    Label(s, menu, {.name = "Title", .pos = {0, 220}, .size = {800, 110}, .text = "PITGROVE", .fontSize = 84});
    Label(s, menu, {.name = "Subtitle", .pos = {0, 150}, .size = {800, 50}, .text = "CONSTRUCTION MACHINES",
                    .fontSize = 30});

    Button* play = MakeButton(s, menu, {.name = "PlayClicked", .pos = {0, 20}, .size = {300, 100}, .label = "PLAY"});
    // Connected after the button is made because the call's argument is the button's own object.
    Connect(play->onClick, {menu, kMenu, "PlayClicked", &play->Owner()});

    MakeButton(s, menu, {.name = "SettingBtn", .pos = {0, -110}, .size = {300, 80}, .label = "SETTINGS",
                         .color = palette::kButtonDark, .click = {menu, kMenu, "SettingBtn"}});

    // The rate and more-games buttons say when they are held, and name themselves.
    auto linkButton = [&](const std::string& name, const std::string& label, float x, const std::string& pressOp) {
        Button* b = MakeButton(s, menu, {.name = name, .pos = {x, -260}, .size = {240, 72}, .label = label,
                                         .color = palette::kButtonDark, .click = {menu, kMenu, name}});
        Connect(b->onPress, {menu, kMenu, pressOp, &b->Owner()});
        Connect(b->onRelease, {menu, kMenu, "buttonUnPress", &b->Owner()});
    };
    // The name is also the operation called on click, while the last argument is the one called on
    // press. Both buttons share buttonUnPress on release and pass themselves, so the receiver
    // knows which was let go.
    linkButton("OnBtnRateGame", "RATE US", -360, "feedBack");
    linkButton("OnBtnMoreGame", "MORE GAMES", 360, "MoreApps");

    MakeButton(s, menu, {.name = "OpenOtherLink", .pos = {0, -260}, .size = {240, 72}, .label = "GAME PAGE",
                         .color = palette::kButtonDark, .click = {menu, kMenu, "OpenOtherLink", GamePageLink()}});
    // The pivot follows the anchor, so the negative x moves the button's right edge 20 inward from
    // the corner.
    MakeButton(s, menu, {.name = "ExitBtn", .anchor = kTopRight, .pos = {-20, -28}, .size = {160, 64}, .label = "QUIT",
                         .color = palette::kButtonDark, .click = {menu, kMenu, "ExitBtn"}});

    BuildStore(s, canvas, menu);

    // Settings panel, stored inactive; its animator plays the panel in and out.
    Dialog settings = MakeDialog(s, canvas, {.name = "SettingDialoge", .title = "SETTINGS", .boxSize = {620, 440},
                                                .boxColor = palette::kSolidPanel});
    // The group and the animator go on the root, not on the box, so the dimmer and the box come
    // and go together.
    SceneObject* panel = settings.root;
    panel->AddComponent<CanvasGroup>();
    panel->AddComponent<Animator>(ScreenController("SettingDialoge", {"SettingIn", 0.5f, 1, 1, false},
                                                   {"SettingOut", 0.4f, 1, 1, false}, true));
    panel->AddComponent<ScreenAnimationView>()->outState = "SettingOut";
    // Rows are 80 apart and 56 high, which leaves 24 between them. The last row ends at -108 and
    // the OK button starts at -138, so a fourth row at this spacing would run into the button.
    SwitchRow t = MakeSwitch(s, settings.box, menu,
                             {.y = 80, .caption = "TRANSMISSION", .op = "TransmissionNext", .firstName = "TAuto",
                              .firstText = "AUTOMATIC", .secondName = "TManual", .secondText = "MANUAL"});
    SwitchRow so = MakeSwitch(s, settings.box, menu,
                              {.y = 0, .caption = "SOUND", .op = "SoundBtn", .firstName = "soundOn", .firstText = "ON",
                               .secondName = "soundOff", .secondText = "OFF"});
    SwitchRow mu = MakeSwitch(s, settings.box, menu,
                              {.y = -80, .caption = "MUSIC", .op = "MusicBtn", .firstName = "musicOn", .firstText = "ON",
                               .secondName = "musicOff", .secondText = "OFF"});
    MakeButton(s, settings.box, {.name = "SettingDialogeClose", .pos = {0, -170}, .size = {200, 64}, .label = "OK",
                                 .click = {menu, kMenu, "SettingDialogeClose"}});

    // Quit confirmation, stored inactive.
    Dialog exitDialog =
        MakeDialog(s, canvas, {.name = "ExitDialoge", .boxSize = {560, 300}, .boxColor = palette::kSolidPanel});
    Label(s, exitDialog.box, {.name = "Question", .pos = {0, 60}, .size = {520, 60}, .text = "DO YOU WANT TO QUIT?",
                              .fontSize = 32});
    MakeButton(s, exitDialog.box, {.name = "ExitYes", .pos = {-120, -70}, .size = {200, 70}, .label = "YES",
                                   .click = {menu, kMenu, "ExitYes"}});
    MakeButton(s, exitDialog.box, {.name = "ExitNo", .pos = {120, -70}, .size = {200, 70}, .label = "NO",
                                   .color = palette::kButtonDark, .click = {menu, kMenu, "ExitNo"}});

    // The splash covers everything; presses pass through it. Stored inactive: later visits never touch it.
    SceneObject* splash = FullPanel(s, canvas, "splash", palette::kButton, false);
    Label(s, splash, {.name = "Title", .size = {900, 140}, .text = "PITGROVE", .fontSize = 110,
                      .color = Color{0.12f, 0.12f, 0.14f, 1}});
    splash->SetActive(false);

    script->splash = splash;
    // The root is handed over because the animator with "in" and "out" sits there.
    script->SettingDialoge = panel;
    // In each pair `first` stands for automatic or on and `second` for manual or off. Swapping a
    // pair would make the panel show the opposite of the setting.
    script->TAuto = t.first;
    script->TManual = t.second;
    script->soundOn = so.first;
    script->soundOff = so.second;
    script->musicOn = mu.first;
    script->musicOff = mu.second;
    script->ExitDialoge = exitDialog.root;

    AddClickSound(s);
}

}  // namespace pg
