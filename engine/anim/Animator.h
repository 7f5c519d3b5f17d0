#pragma once
// A small animation state machine: parameters (bool, int, float), states with a length and a
// clip count on layers, transitions on parameter conditions, and the current state's information.
// It plays no poses itself; what a state shows is up to the objects that read it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace pg {

enum class AnimatorParameterType { Bool, Int, Float };

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateDef {
    std::string name;
    float length = 1.0f;  // seconds of one run at speed 1
    int clipCount = 1;
    float speed = 1.0f;
    bool loop = false;
};

struct AnimatorTransitionDef {
    std::string from;  // empty: from any state of the layer
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    // When set, the transition waits until the state's normalised time reaches `exitTime`.
    bool hasExitTime = false;
    float exitTime = 1.0f;
};

struct AnimatorLayerDef {
    std::string name;
    std::vector<AnimatorStateDef> states;  // the first is the default state
    std::vector<AnimatorTransitionDef> transitions;
};

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;
};

struct AnimatorStateInfo {
    std::string name;
    float length = 0;
    int clipCount = 0;
    float speed = 1;
    bool loop = false;
    // Runs of the state so far: 0 at its start, 1 at its end; keeps growing while it loops.
    float normalizedTime = 0;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
    PG_COMPONENT(Animator)
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> c) { SetController(std::move(c)); }

    // Parameters take their defaults; each layer enters its first state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }

    // A parameter the controller lacks, or one of another type, is reported once and left alone.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Enters the state at a normalised time; an unknown state or layer is reported and ignored.
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);
    bool HasState(int layer, const std::string& state) const;
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    // Advances the layers by game time and takes the transitions whose conditions hold.
    void Update(float dt);
    void OnFrame() override;

private:
    struct Param {
        AnimatorParameterType type;
        float value;
    };
    struct Layer {
        int state = -1;
        float time = 0;  // normalised
    };
    Param* FindParam(const std::string& name, AnimatorParameterType type) const;
    bool Holds(const AnimatorCondition& c) const;
    void Evaluate(int layer);
    int StateIndex(int layer, const std::string& name) const;

    std::shared_ptr<const AnimatorController> controller_;
    mutable std::map<std::string, Param> params_;
    std::vector<Layer> layers_;
    mutable std::vector<std::string> reported_;
};

}  // namespace pg
