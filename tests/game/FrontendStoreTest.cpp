// The store window's credits and the shared store-link and default-preference helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/ads/FwGlobals.h"
#include "game/frontend/MainMenuScipt.h"
#include "game/frontend/MenuScenes.h"
#include "game/frontend/StoreWindow.h"
#include "tests/game/FrontendTestSupport.h"

using namespace pg;

namespace {

// A small scene with one store window and its label.
class StoreTest : public FrontendFixture {
protected:
    // The builder runs when the engine starts scene 7 and fills in both pointers, so neither can
    // be used before Start. Fresh goes first because it replaces the engine.
    void SetUp() override {
        Fresh();
        SceneManager::Register({7, "Store", {[this](Scene& s) {
                                    SceneObject* label = s.Create("CashText");
                                    // The starting text doubles as a marker: a test that still
                                    // reads it afterwards knows the window never wrote the label.
                                    text = label->AddComponent<Text>("scene text", 20.0f);
                                    store = s.Create("StoreWindow")->AddComponent<StoreWindow>();
                                    store->CashText = text;
                                }}});
        engine->Start(7);
        Frame();
    }
    // Ids and values are matched by index. The lists may differ in length, which is how the tests
    // describe a pack without a value.
    void Packs(std::vector<std::string> ids, std::vector<int> values) {
        store->itemIds = std::move(ids);
        store->itemValues = std::move(values);
    }
    // Both pointers refer to components owned by the scene and dangle once TearDown drops the
    // engine.
    StoreWindow* store = nullptr;
    Text* text = nullptr;
};

}  // namespace

TEST_F(StoreTest, CreditRules) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        std::vector<int> values;
        int startBalance;  // INT_MIN: no key
        std::string itemId;
        int balanceAfter;  // INT_MIN: still no key
        std::string label;
    };
    // The first matching id gives the index of the value: "b" in {a, b} with {100, 250} turns 1000
    // into 1250. A refusal leaves both balance and label untouched, whereas a pack worth 0 still
    // rewrites the label. Limits are inclusive: INT_MAX - 5 accepts 5 and refuses 10. INT_MIN can
    // stand for "no key" because no case uses it as a real balance.
    const Case cases[] = {
        {"first credit on a fresh install", {"p500"}, {500}, INT_MIN, "p500", 500, "500"},
        {"credit adds to the balance", {"a", "b"}, {100, 250}, 1000, "b", 1250, "1250"},
        {"only the first of two equal ids", {"x", "x"}, {10, 99}, 0, "x", 10, "10"},
        {"ids compare with case", {"Gold"}, {500}, 40, "gold", 40, "scene text"},
        {"an unknown id", {"a"}, {5}, INT_MIN, "zzz", INT_MIN, "scene text"},
        {"a pack worth 0 still rewrites the label", {"free"}, {0}, 77, "free", 77, "77"},
        {"an id with no value is refused", {"a", "b", "c"}, {1, 2}, 5, "c", 5, "scene text"},
        {"a listed value before the short end still credits", {"a", "b", "c"}, {1, 2}, 5, "b", 7, "7"},
        {"an overflowing credit is refused", {"big"}, {10}, INT_MAX - 5, "big", INT_MAX - 5, "scene text"},
        {"a credit up to the limit is taken", {"big"}, {5}, INT_MAX - 5, "big", INT_MAX, std::to_string(INT_MAX)},
        {"a debit below the limit is refused", {"neg"}, {-10}, INT_MIN + 5, "neg", INT_MIN + 5, "scene text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window and its label live through the whole loop, so both the stored balance and the
        // text are put back before each case.
        Prefs::DeleteAll();
        text->text = "scene text";
        // With no key, the credit counts from 0, so the first pack of 500 gives 500.
        if (c.startBalance != INT_MIN) Prefs::SetInt("Cash", c.startBalance);
        Packs(c.ids, c.values);
        // The pack is picked by the id in the second argument. The first is a free name that has
        // no influence on these results.
        store->StoreItemsPurchase("any name", c.itemId);
        // Asks for the key itself, since a read with a default would not tell a missing balance
        // from one of 0.
        if (c.balanceAfter == INT_MIN)
            EXPECT_FALSE(Prefs::HasKey("Cash"));
        else
            EXPECT_EQ(Prefs::GetInt("Cash"), c.balanceAfter);
        EXPECT_EQ(text->text, c.label);
    }
}

TEST_F(StoreTest, RefusalsSayWhy) {
    // "b" sits at index 1 while there is only one value, so it is listed but worth nothing; "a" is
    // worth 1.
    Packs({"a", "b"}, {1});
    LogCapture log;
    store->StoreItemsPurchase("", "b");
    EXPECT_TRUE(log.Contains("store pack \"b\" has no value"));
    // With the balance at the limit, even a pack worth 1 overflows, and the old balance must
    // survive.
    Prefs::SetInt("Cash", INT_MAX);
    store->StoreItemsPurchase("", "a");
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_EQ(Prefs::GetInt("Cash"), INT_MAX);
}

// Preference keys are compared with case: "Cash" is the store's balance and "cash" a separate one.
// Joining the two spellings would mix both amounts.
TEST_F(StoreTest, TheStoreBalanceIsNotTheLevelReward) {
    Prefs::SetInt("cash", 2500);
    Packs({"p"}, {300});
    store->StoreItemsPurchase("", "p");
    EXPECT_EQ(Prefs::GetInt("Cash"), 300);
    EXPECT_EQ(Prefs::GetInt("cash"), 2500);
    // The key is a setting of the window.
    store->CashPreferenceName = "Gems";
    store->StoreItemsPurchase("", "p");
    // The new key starts from nothing and gets 300, while the old one stays at 300 instead of
    // growing to 600.
    EXPECT_EQ(Prefs::GetInt("Gems"), 300);
    EXPECT_EQ(Prefs::GetInt("Cash"), 300);
}

TEST_F(StoreTest, ADisabledWindowIgnoresCreditsAndEnablingWritesNoLabel) {
    Packs({"p"}, {300});
    store->SetEnabled(false);
    store->StoreItemsPurchase("", "p");
    EXPECT_FALSE(Prefs::HasKey("Cash"));
    // The object is switched off before the component is switched on again, so the window is never
    // fully active in between. This covers the second way to be off: an enabled component on an
    // inactive object.
    store->Owner().SetActive(false);
    store->SetEnabled(true);
    store->StoreItemsPurchase("", "p");
    EXPECT_FALSE(Prefs::HasKey("Cash"));
    // A balance the label does not show yet. If becoming active wrote the label, it would read 900
    // after the next frame.
    Prefs::SetInt("Cash", 900);
    store->Owner().SetActive(true);
    Frame();
    EXPECT_EQ(text->text, "scene text");
}

// The main menu's own store: the cash button opens it and a pack button credits its pack.
class MenuStoreTest : public FrontendFixture {};

TEST_F(MenuStoreTest, TheCashButtonOpensTheStoreAndAPackButtonCreditsIt) {
    // Set by hand, because this fixture has no Open and the menu would otherwise begin with its
    // splash.
    MainMenuScipt::isSplashShown = true;
    Fresh();
    Prefs::SetInt("cash", 7500);
    engine->Start(kMainMenuScene);
    Frame();
    EXPECT_FALSE(IsActive("MainMenuCanvas/StoreWindow"));
    ButtonAt("MainMenuCanvas/MainMenu/StoreBtn")->onClick.Invoke();
    ASSERT_TRUE(IsActive("MainMenuCanvas/StoreWindow"));
    // at() throws on an empty pack list, so the test fails there instead of reading past the end.
    const StorePackSetting& pack = MainMenuStorePacks().at(0);
    // The pack id is part of the button's object name, so renaming a pack also changes this path.
    // Two presses show that credits add up.
    ButtonAt("MainMenuCanvas/StoreWindow/Box/StoreItemsPurchase_" + pack.id)->onClick.Invoke();
    ButtonAt("MainMenuCanvas/StoreWindow/Box/StoreItemsPurchase_" + pack.id)->onClick.Invoke();
    EXPECT_EQ(Prefs::GetInt("Cash"), 2 * pack.value);
    EXPECT_EQ(Prefs::GetInt("cash"), 7500);
    EXPECT_EQ(At("MainMenuCanvas/StoreWindow/Box/CashText")->GetComponent<Text>()->text, std::to_string(2 * pack.value));
    ButtonAt("MainMenuCanvas/StoreWindow/Box/StoreClose")->onClick.Invoke();
    EXPECT_FALSE(IsActive("MainMenuCanvas/StoreWindow"));
    // A closed store takes no credit.
    ButtonAt("MainMenuCanvas/StoreWindow/Box/StoreItemsPurchase_" + pack.id)->onClick.Invoke();
    // Invoking onClick directly works even on a hidden button, so the press does go out and the
    // unchanged balance comes from the closed window refusing it.
    EXPECT_EQ(Prefs::GetInt("Cash"), 2 * pack.value);
}

// ---------------- FwGlobals ----------------

namespace {
// A fresh engine per test: its own preferences (in memory) and link opener.
class FwGlobalsTest : public ::testing::Test {
protected:
    Engine engine;
};
}  // namespace

TEST_F(FwGlobalsTest, InitLineStoresADefaultOnlyForAMissingKey) {
    struct Case {
        const char* name;
        std::string val;
        int type;
        bool ok;
        // What the store holds afterwards: kind and text ("" kind: nothing).
        const char* kind;
        std::string value;
    };
    // Type 0 is an integer, 1 a float and 2 a string; any other type stores the integer 0 whatever
    // the text says. Integers may have spaces around them and one plus sign, and must fit:
    // 2147483647 is stored, one more is refused. Floats take a decimal point or an exponent, but
    // no comma, hexadecimal, inf, nan or value too large, such as 1e99.
    const Case cases[] = {
        {"k", "hello world", 2, true, "string", "hello world"},
        {"k", "", 2, true, "string", ""},
        {"k", "42", 0, true, "int", "42"},
        {"k", " -7 ", 0, true, "int", "-7"},
        {"k", "+12", 0, true, "int", "12"},
        {"k", "2147483647", 0, true, "int", "2147483647"},
        {"k", "2147483648", 0, false, "", ""},
        {"k", "4.5", 0, false, "", ""},
        {"k", "abc", 0, false, "", ""},
        {"k", "", 0, false, "", ""},
        {"k", "12abc", 0, false, "", ""},
        {"k", "+-3", 0, false, "", ""},
        {"k", "2.5", 1, true, "float", "2.5"},
        {"k", "-0.125", 1, true, "float", "-0.125"},
        {"k", "3", 1, true, "float", "3"},
        {"k", "1e3", 1, true, "float", "1000"},
        {"k", "2,5", 1, false, "", ""},
        {"k", "inf", 1, false, "", ""},
        {"k", "nan", 1, false, "", ""},
        {"k", "1e99", 1, false, "", ""},
        {"k", "0x10", 1, false, "", ""},
        {"k", "not a number", 7, true, "int", "0"},
        {"k", "99", -1, true, "int", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.val + "\" type " + std::to_string(c.type));
        // All cases share the key "k", and an existing key stops InitLine from writing, so the
        // store must be emptied each time.
        Prefs::DeleteAll();
        std::string error;
        EXPECT_EQ(FwGlobals::InitLine(c.name, c.val, c.type, &error), c.ok);
        // Text is expected exactly when the call fails, so success must leave the string empty.
        EXPECT_EQ(error.empty(), c.ok);
        if (std::string(c.kind).empty()) {
            EXPECT_FALSE(Prefs::HasKey(c.name)) << "a failed parse writes nothing";
            continue;
        }
        ASSERT_TRUE(Prefs::HasKey(c.name));
        PrefsStore::Entry e;
        // Looks the entry up directly, because its stored type is checked as well as its value.
        // Without a current store the list is empty and the loop does nothing.
        for (auto& x : Prefs::Current() ? Prefs::Current()->Entries() : std::vector<PrefsStore::Entry>{})
            if (x.key == c.name) e = x;
        if (Prefs::Current()) {
            EXPECT_STREQ(PrefsStore::Entry::TypeName(e.type), c.kind);
            EXPECT_EQ(e.ValueText(), c.value);
        } else if (std::string(c.kind) == "int") {
            // The fallbacks in these branches, -999 and "missing", appear nowhere in the table, so
            // a key that cannot be read does not pass by accident.
            EXPECT_EQ(std::to_string(Prefs::GetInt(c.name, -999)), c.value);
        } else if (std::string(c.kind) == "string") {
            EXPECT_EQ(Prefs::GetString(c.name, "missing"), c.value);
        } else {
            EXPECT_FLOAT_EQ(Prefs::GetFloat(c.name, -999.0f), std::stof(c.value));
        }
    }
}

TEST_F(FwGlobalsTest, InitLineLeavesAnExistingKeyOfAnyTypeAlone) {
    Prefs::SetString("volume", "loud");
    // True means that nothing went wrong, not that something was written: the key holds a string,
    // an integer is offered, and the string stays.
    EXPECT_TRUE(FwGlobals::InitLine("volume", "5", 0));
    EXPECT_EQ(Prefs::GetString("volume"), "loud");
    Prefs::SetFloat("speed", 1.5f);
    EXPECT_TRUE(FwGlobals::InitLine("speed", "hello", 2));
    EXPECT_FLOAT_EQ(Prefs::GetFloat("speed"), 1.5f);
    // Even a value that would not parse is no error when nothing needs writing.
    Prefs::SetInt("count", 3);
    EXPECT_TRUE(FwGlobals::InitLine("count", "junk", 0));
    EXPECT_EQ(Prefs::GetInt("count"), 3);
}

TEST_F(FwGlobalsTest, AFailedParseIsReportedToTheCallerAndTheLog) {
    LogCapture log;
    std::string error;
    EXPECT_FALSE(FwGlobals::InitLine("lives", "three", 0, &error));
    // The message handed to the caller names the key, while the log line checked next quotes the
    // rejected text.
    EXPECT_NE(error.find("lives"), std::string::npos);
    EXPECT_TRUE(log.Contains("\"three\" is not a decimal integer"));
    EXPECT_FALSE(FwGlobals::InitLine("lives", "three", 0));  // no error text wanted: still no crash
}

TEST_F(FwGlobalsTest, RateGameOpensTheStorePageOfThisApp) {
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    FwGlobals::RateGame();
    FwGlobals::MoreGame();
    ASSERT_EQ(opened.size(), 2u);
    // The menu test expects the same address from its rate button, so a change of application id
    // has to be made in both places.
    EXPECT_EQ(opened[0], "market://details?id=com.velkor.pitgrove3d");
    EXPECT_EQ(opened[1], FwGlobals::MoreGameLink);
}
