/*
 * Keeps one shared list of enabled lights; disabling and destruction both remove the light, so no
 * destroyed one stays listed.
 */
#include "engine/render/Light.h"

#include "engine/core/EnabledList.h"

namespace pg {

namespace {
using Registry = EnabledList<Light>;
}  // namespace

const std::vector<Light*>& Light::All() { return Registry::All(); }

void Light::OnEnable() { Registry::Add(this); }

void Light::OnDisable() { Registry::Remove(this); }

Light::~Light() { Registry::Remove(this); }

}  // namespace pg
