// Scene 0: the main menu.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Prefs.h"
#include "game/ads/FwGlobals.h"
#include "game/frontend/MainMenuScipt.h"
#include "game/frontend/MenuBuild.h"
#include "game/frontend/MenuScenes.h"
#include "game/frontend/StoreWindow.h"

namespace pg {

const std::vector<StorePackSetting>& MainMenuStorePacks() {
    static const std::vector<StorePackSetting> packs = {
        {"cash_pack_small", 5000},
        {"cash_pack_medium", 15000},
        {"cash_pack_large", 50000},
    };
    return packs;
}

std::string GamePageLink() { return "https://play.google.com/store/apps/details?id=" + FwGlobals::BundleId; }

namespace {

constexpr const char* kMenu = "MainMenuScipt";

// A toggle row: the switch button and its two indicators, one of which DefaultSet shows.
struct SwitchRow {
    SceneObject* first;
    SceneObject* second;
};
SwitchRow MakeSwitch(Scene& s, SceneObject* panel, SceneObject* menu, float y, const std::string& caption,
                     const std::string& op, const std::string& firstName, const std::string& firstText,
                     const std::string& secondName, const std::string& secondText) {
    Label(s, panel, caption + "Label", caption, {-150, y}, {240, 56}, 28);
    Button* b = MakeButton(s, panel, op, "", {110, y}, {200, 56}, menucolors::kButtonDark);
    OnClick(b, menu, kMenu, op);
    SceneObject* first = Panel(s, &b->Owner(), firstName, {0, 0}, {196, 52}, Color{0.2f, 0.65f, 0.3f, 1});
    first->GetComponent<Image>()->raycastTarget = false;
    Label(s, first, "Caption", firstText, {0, 0}, {196, 52}, 26);
    SceneObject* second = Panel(s, &b->Owner(), secondName, {0, 0}, {196, 52}, Color{0.7f, 0.25f, 0.2f, 1});
    second->GetComponent<Image>()->raycastTarget = false;
    Label(s, second, "Caption", secondText, {0, 0}, {196, 52}, 26);
    second->SetActive(false);
    return {first, second};
}

void BuildStore(Scene& s, SceneObject* canvas, SceneObject* menuRoot) {
    Button* open = MakeButton(s, menuRoot, "StoreBtn", "CASH", {-540, 300}, {180, 64});
    SceneObject* window = FullScreen(s, canvas, "StoreWindow");
    window->AddComponent<Image>(menucolors::kDim);
    SceneObject* box = Panel(s, window, "Box", {0, 0}, {760, 460}, menucolors::kPanel);
    Label(s, box, "Title", "STORE", {0, 180}, {400, 60}, 40);
    Label(s, box, "CashLabel", "Cash:", {-90, 110}, {160, 50}, 30);
    Text* cashText = Label(s, box, "CashText", std::to_string(Prefs::GetInt("Cash")), {80, 110}, {220, 50}, 30);

    auto* store = window->AddComponent<StoreWindow>();
    store->CashText = cashText;
    const auto& packs = MainMenuStorePacks();
    float x = -240;
    for (const StorePackSetting& p : packs) {
        store->itemIds.push_back(p.id);
        store->itemValues.push_back(p.value);
        Button* buy = MakeButton(s, box, "StoreItemsPurchase_" + p.id, std::to_string(p.value), {x, -10}, {200, 120});
        auto* pack = buy->Owner().AddComponent<StorePack>();
        pack->window = store;
        pack->itemname = p.id;
        pack->itemId = p.id;
        OnClick(buy, &buy->Owner(), "StorePack", "Buy");
        x += 240;
    }
    Button* close = MakeButton(s, box, "StoreClose", "CLOSE", {0, -170}, {220, 64}, menucolors::kButtonDark);
    Ref<SceneObject> windowRef = window;
    open->onClick.AddListener([windowRef] {
        if (SceneObject* w = windowRef.Get()) w->SetActive(true);
    });
    close->onClick.AddListener([windowRef] {
        if (SceneObject* w = windowRef.Get()) w->SetActive(false);
    });
    window->SetActive(false);
}

}  // namespace

void BuildMainMenu(Scene& s) {
    SceneObject* canvas = MenuCanvas(s, "MainMenuCanvas");
    FullScreen(s, canvas, "Backdrop")->AddComponent<Image>(menucolors::kBackdrop);

    // The menu's own object: its animator's "out" is the leave animation Play waits for.
    SceneObject* menu = FullScreen(s, canvas, "MainMenu");
    menu->AddComponent<CanvasGroup>();
    auto* script = menu->AddComponent<MainMenuScipt>();
    menu->AddComponent<Animator>(ScreenController("MainMenu", {"MainMenuIn", 0.6f, 1, 1, false},
                                                  {"MainMenuOut", 0.5f, 1, 1, false}, false));
    menu->AddComponent<ScreenAnimationView>()->outState = "MainMenuOut";

    Label(s, menu, "Title", "PITGROVE", {0, 220}, {800, 110}, 84);
    Label(s, menu, "Subtitle", "CONSTRUCTION MACHINES", {0, 150}, {800, 50}, 30);

    Button* play = MakeButton(s, menu, "PlayClicked", "PLAY", {0, 20}, {300, 100});
    OnClick(play, menu, kMenu, "PlayClicked", &play->Owner());

    Button* settings = MakeButton(s, menu, "SettingBtn", "SETTINGS", {0, -110}, {300, 80}, menucolors::kButtonDark);
    OnClick(settings, menu, kMenu, "SettingBtn");

    Button* rate = MakeButton(s, menu, "OnBtnRateGame", "RATE US", {-360, -260}, {240, 72}, menucolors::kButtonDark);
    OnPress(rate, menu, kMenu, "feedBack", &rate->Owner());
    OnRelease(rate, menu, kMenu, "buttonUnPress", &rate->Owner());
    OnClick(rate, menu, kMenu, "OnBtnRateGame");

    Button* more = MakeButton(s, menu, "OnBtnMoreGame", "MORE GAMES", {360, -260}, {240, 72}, menucolors::kButtonDark);
    OnPress(more, menu, kMenu, "MoreApps", &more->Owner());
    OnRelease(more, menu, kMenu, "buttonUnPress", &more->Owner());
    OnClick(more, menu, kMenu, "OnBtnMoreGame");

    Button* page = MakeButton(s, menu, "OpenOtherLink", "GAME PAGE", {0, -260}, {240, 72}, menucolors::kButtonDark);
    OnClick(page, menu, kMenu, "OpenOtherLink", GamePageLink());

    Button* quit = MakeButton(s, menu, "ExitBtn", "QUIT", {540, 300}, {160, 64}, menucolors::kButtonDark);
    OnClick(quit, menu, kMenu, "ExitBtn");

    BuildStore(s, canvas, menu);

    // Settings panel, stored inactive; its animator plays the panel in and out.
    SceneObject* panel = FullScreen(s, canvas, "SettingDialoge");
    panel->AddComponent<Image>(menucolors::kDim);
    panel->AddComponent<CanvasGroup>();
    panel->AddComponent<Animator>(ScreenController("SettingDialoge", {"SettingIn", 0.5f, 1, 1, false},
                                                   {"SettingOut", 0.4f, 1, 1, false}, true));
    panel->AddComponent<ScreenAnimationView>()->outState = "SettingOut";
    SceneObject* box = Panel(s, panel, "Box", {0, 0}, {620, 440}, menucolors::kPanel);
    Label(s, box, "Title", "SETTINGS", {0, 170}, {400, 60}, 40);
    SwitchRow t = MakeSwitch(s, box, menu, 80, "TRANSMISSION", "TransmissionNext", "TAuto", "AUTOMATIC", "TManual",
                             "MANUAL");
    SwitchRow so = MakeSwitch(s, box, menu, 0, "SOUND", "SoundBtn", "soundOn", "ON", "soundOff", "OFF");
    SwitchRow mu = MakeSwitch(s, box, menu, -80, "MUSIC", "MusicBtn", "musicOn", "ON", "musicOff", "OFF");
    Button* close = MakeButton(s, box, "SettingDialogeClose", "OK", {0, -170}, {200, 64});
    OnClick(close, menu, kMenu, "SettingDialogeClose");
    panel->SetActive(false);

    // Quit confirmation, stored inactive.
    SceneObject* exitDialog = FullScreen(s, canvas, "ExitDialoge");
    exitDialog->AddComponent<Image>(menucolors::kDim);
    SceneObject* exitBox = Panel(s, exitDialog, "Box", {0, 0}, {560, 300}, menucolors::kPanel);
    Label(s, exitBox, "Question", "DO YOU WANT TO QUIT?", {0, 60}, {520, 60}, 32);
    OnClick(MakeButton(s, exitBox, "ExitYes", "YES", {-120, -70}, {200, 70}), menu, kMenu, "ExitYes");
    OnClick(MakeButton(s, exitBox, "ExitNo", "NO", {120, -70}, {200, 70}, menucolors::kButtonDark), menu, kMenu,
            "ExitNo");
    exitDialog->SetActive(false);

    // The splash covers everything; presses pass through it. Stored inactive: later visits never touch it.
    SceneObject* splash = FullScreen(s, canvas, "splash");
    splash->AddComponent<Image>(Color{0.95f, 0.66f, 0.1f, 1})->raycastTarget = false;
    Label(s, splash, "Title", "PITGROVE", {0, 0}, {900, 140}, 110)->color = Color{0.12f, 0.12f, 0.14f, 1};
    splash->SetActive(false);

    script->splash = splash;
    script->SettingDialoge = panel;
    script->TAuto = t.first;
    script->TManual = t.second;
    script->soundOn = so.first;
    script->soundOff = so.second;
    script->musicOn = mu.first;
    script->musicOff = mu.second;
    script->ExitDialoge = exitDialog;

    AddClickSound(s);
}

}  // namespace pg
