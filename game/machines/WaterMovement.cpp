/*
 * A repeating call to Move adds 0.01 to the x offset every 0.03 seconds, about 0.33 a second.
 */
#include "game/machines/WaterMovement.h"

namespace pg {

void WaterMovement::DeclareOperations(Operations<WaterMovement>& ops) { ops.Add("Move", &WaterMovement::Move); }

void WaterMovement::OnStart() { CallRepeating("Move", 0.0f, 0.03f); }

void WaterMovement::Move() {
    if (!water) return;
    Vec2 o = water->MainTextureOffset();
    water->SetMainTextureOffset({o.x + 0.01f, o.y});
}

}  // namespace pg
