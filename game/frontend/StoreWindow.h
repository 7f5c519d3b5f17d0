#pragma once
// The store panel: credits a cash pack to the balance kept under its own preference key and shows
// the new balance. That key ("Cash") is not the level reward's "cash".
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace pg {

class StoreWindow : public Behaviour {
    PG_COMPONENT(StoreWindow)
public:
    std::vector<std::string> itemIds;
    std::vector<int> itemValues;  // same index as itemIds
    Ref<Text> CashText;
    std::string CashPreferenceName = "Cash";

    // Scripts and bindings pass one argument: the pack id (the name is not used anyway).
    static void DeclareOperations(Operations<StoreWindow>& ops);

    // Credits the first pack whose id equals `itemId` (case-sensitive). Ignored while disabled.
    // Refused, with a log line and nothing stored, when that pack has no value or the sum does
    // not fit the balance.
    void StoreItemsPurchase(std::string itemname, std::string itemId);

private:
    void PurchaseById(std::string itemId) { StoreItemsPurchase("", std::move(itemId)); }
};

// A pack's buy button: hands its pack to the store window.
class StorePack : public Behaviour {
    PG_COMPONENT(StorePack)
public:
    Ref<StoreWindow> window;
    std::string itemname;
    std::string itemId;

    static void DeclareOperations(Operations<StorePack>& ops);
    void Buy();
};

}  // namespace pg
