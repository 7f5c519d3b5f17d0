#pragma once
// Whether a box trigger touches a height field, answered by overlap tests against the field's
// triangles under the box, with no contact points: a trigger only needs to know that it touches.
// The full penetration test Bullet would run finds points afresh from deep inside the ground
// every step for a trigger resting in it.
class btCollisionObject;

namespace pg {

// True when `box` (a box-shaped object) comes within `slack` of a triangle of `field` (a
// height-field object).
bool BoxTouchesHeightfield(const btCollisionObject& box, const btCollisionObject& field, float slack);

// True when the pair is one BoxTouchesHeightfield answers: a box trigger and a height field.
bool IsTriggerOnHeightfield(const btCollisionObject& a, const btCollisionObject& b);

}  // namespace pg
