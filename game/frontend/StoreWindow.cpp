/*
 * Credits cash packs to a balance kept in the preferences: a pack's button passes its id to the
 * window, which finds the value at the same index, adds it and refreshes the label.
 */
#include "game/frontend/StoreWindow.h"


#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace pg {

void StoreWindow::DeclareOperations(Operations<StoreWindow>& ops) {
    ops.Add("StoreItemsPurchase", &StoreWindow::PurchaseById);
}

void StoreWindow::StoreItemsPurchase(std::string itemname, std::string itemId) {
    if (!IsLive()) return;
    for (size_t i = 0; i < itemIds.size(); ++i) {
        if (itemIds[i] != itemId) continue;
        if (i >= itemValues.size()) {
            Log::Warn("store pack \"" + itemId + "\" has no value: nothing credited");
            return;
        }
        int balance = Prefs::GetInt(CashPreferenceName);
        int sum = 0;
        // Checked before anything is stored: with a 32-bit int, 2147483000 plus 1000 does not fit,
        // so the old balance stays.
        if (__builtin_add_overflow(balance, itemValues[i], &sum)) {
            Log::Warn("store pack \"" + itemId + "\" refused: the balance " + std::to_string(balance) +
                      " cannot take " + std::to_string(itemValues[i]) + " more");
            return;
        }
        Prefs::SetInt(CashPreferenceName, sum);
        // Read back from the preferences, so the label shows what is stored.
        if (Text* t = CashText.Get()) t->text = std::to_string(Prefs::GetInt(CashPreferenceName));
        return;
    }
}

void StorePack::DeclareOperations(Operations<StorePack>& ops) { ops.Add("Buy", &StorePack::Buy); }

void StorePack::Buy() {
    if (StoreWindow* w = window.Get()) w->StoreItemsPurchase(itemname, itemId);
}

}  // namespace pg
