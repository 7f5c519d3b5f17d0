#pragma once
// The mode screen: Career or Free, then Play; Free loads the game scene behind a loading panel.
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"

namespace pg {

class ModeSelection : public Behaviour {
    PG_COMPONENT(ModeSelection)
public:
    Ref<Slider> progressSlider;
    Ref<SceneObject> loading;
    Ref<SceneObject> freeGlow, careerGlow;

    static void DeclareOperations(Operations<ModeSelection>& ops);

    void OnStart() override;

    void Career();
    void Free();
    void Play();
    void Back();
    void OpenOtherLink(std::string url);
    void loadLevelnew(int sceneIndex);

    bool IsFree() const { return free; }

private:
    Routine SceneChange(int num);
    Routine LoadAsync(int sceneIndex);

    bool free = false;
};

}  // namespace pg
