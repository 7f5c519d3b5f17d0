#include "engine/render/Light.h"

#include <algorithm>

namespace pg {

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> all;
    return all;
}
}  // namespace

const std::vector<Light*>& Light::All() { return Registry(); }

void Light::OnEnable() {
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void Light::OnDisable() { std::erase(Registry(), this); }

Light::~Light() { std::erase(Registry(), this); }

}  // namespace pg
