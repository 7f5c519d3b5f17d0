/*
 * Runs a layered state machine over a shared, read-only controller definition. Setters store
 * parameter values. Each frame, every layer that has a state first advances its clock and then
 * tests its transitions against those values, so a change made between frames takes effect at the
 * next update. Parameters and per-layer state live here and are rebuilt by SetController, so
 * values set before that call are lost.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace pg {

namespace {
const char* TypeText(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Int: return "int";
        default: return "float";
    }
}
}  // namespace

// Layer entries match the controller's layers one for one, which lets the other methods use one
// index for both. State -1 marks a layer without states, and a null controller leaves everything
// empty.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    params_.clear();
    layers_.clear();
    if (!controller_) return;
    for (auto& p : controller_->parameters) params_[p.name] = {p.type, p.defaultValue};
    layers_.resize(controller_->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i].state = controller_->layers[i].states.empty() ? -1 : 0;
}

// The type must match as well as the name: asking for a bool that was declared as a float returns
// null, as an unknown name does. Setters then do nothing and getters return false or zero.
Animator::Param* Animator::FindParam(const std::string& name, AnimatorParameterType type) const {
    auto it = params_.find(name);
    if (it != params_.end() && it->second.type == type) return &it->second;
    // The key, such as "speed/float", limits the warning to one per name and type, since callers
    // may ask every frame. SetController does not clear this list.
    std::string key = name + "/" + TypeText(type);
    if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
        reported_.push_back(key);
        Log::Warn("animator on " + (IsLive() || HasStarted() ? Owner().Name() : std::string("?")) + " has no " +
                  TypeText(type) + " parameter \"" + name + "\"");
    }
    return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (Param* p = FindParam(name, AnimatorParameterType::Bool)) p->value = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& name) const {
    Param* p = FindParam(name, AnimatorParameterType::Bool);
    return p && p->value != 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    // All types share one float slot, so integers beyond 16777216 in magnitude may be rounded.
    if (Param* p = FindParam(name, AnimatorParameterType::Int)) p->value = static_cast<float>(value);
}
int Animator::GetInteger(const std::string& name) const {
    Param* p = FindParam(name, AnimatorParameterType::Int);
    return p ? static_cast<int>(p->value) : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
    // A refused value leaves the previous one in place.
    if (!std::isfinite(value)) {
        Log::Warn("animator float \"" + name + "\" refused a non-finite value");
        return;
    }
    if (Param* p = FindParam(name, AnimatorParameterType::Float)) p->value = value;
}
float Animator::GetFloat(const std::string& name) const {
    Param* p = FindParam(name, AnimatorParameterType::Float);
    return p ? p->value : 0.0f;
}
bool Animator::HasParameter(const std::string& name) const { return params_.count(name) > 0; }

int Animator::StateIndex(int layer, const std::string& name) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return -1;
    auto& states = controller_->layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Animator::HasState(int layer, const std::string& state) const { return StateIndex(layer, state) >= 0; }

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    int i = StateIndex(layer, state);
    if (i < 0) {
        Log::Warn("animator has no state \"" + state + "\" on layer " + std::to_string(layer));
        return;
    }
    layers_[layer].state = i;
    // Time counts in state lengths, not seconds: 0.5 starts halfway through.
    layers_[layer].time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].state < 0) return info;
    const AnimatorStateDef& s = controller_->layers[layer].states[layers_[layer].state];
    info.name = s.name;
    info.length = s.length;
    info.clipCount = s.clipCount;
    info.speed = s.speed;
    info.loop = s.loop;
    info.normalizedTime = layers_[layer].time;
    return info;
}

bool Animator::Holds(const AnimatorCondition& c) const {
    auto it = params_.find(c.parameter);
    // An unknown parameter fails every mode, even IfNot and NotEqual, and logs nothing.
    if (it == params_.end()) return false;
    float v = it->second.value;
    switch (c.mode) {
        case AnimatorConditionMode::If: return v != 0.0f;
        case AnimatorConditionMode::IfNot: return v == 0.0f;
        case AnimatorConditionMode::Greater: return v > c.threshold;
        case AnimatorConditionMode::Less: return v < c.threshold;
        case AnimatorConditionMode::Equals: return v == c.threshold;
        case AnimatorConditionMode::NotEqual: return v != c.threshold;
    }
    return false;
}

// Transitions are tried in the controller's order and the first that passes wins, so reordering
// them changes behaviour. An empty `from` matches whichever state is current.
void Animator::Evaluate(int layer) {
    const AnimatorLayerDef& def = controller_->layers[layer];
    Layer& l = layers_[layer];
    if (l.state < 0) return;
    const std::string& current = def.states[l.state].name;
    for (const AnimatorTransitionDef& t : def.transitions) {
        if (!t.from.empty() && t.from != current) continue;
        if (t.from.empty() && t.to == current) continue;  // any-state transitions do not re-enter
        if (t.hasExitTime && l.time < t.exitTime) continue;
        // With neither condition nor exit time it would fire at once, because all_of is true for
        // an empty list.
        if (t.conditions.empty() && !t.hasExitTime) continue;
        bool all = std::all_of(t.conditions.begin(), t.conditions.end(), [this](const auto& c) { return Holds(c); });
        if (!all) continue;
        int to = StateIndex(layer, t.to);
        // An unknown target is skipped, and later transitions still get their chance.
        if (to < 0) continue;
        l.state = to;
        l.time = 0;
        return;  // one transition a step
    }
}

void Animator::Update(float dt) {
    if (!controller_) return;
    for (size_t i = 0; i < layers_.size(); ++i) {
        Layer& l = layers_[i];
        if (l.state < 0) continue;
        const AnimatorStateDef& s = controller_->layers[i].states[l.state];
        if (dt > 0 && s.length > 0) {
            // With length 2, speed 1 and dt 0.5 this adds 0.25. A looping state's time runs on
            // past 1 without wrapping, so an exit time of 3 means three full passes.
            l.time += dt * s.speed / s.length;
            if (!s.loop) l.time = std::min(l.time, 1.0f);
        }
        // Runs even when dt or the length is zero, so conditions can still switch states while the
        // clock stands still.
        Evaluate(static_cast<int>(i));
    }
}

void Animator::OnFrame() { Update(Time::DeltaTime()); }

}  // namespace pg
