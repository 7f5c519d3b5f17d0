#pragma once
// The floating message: a text that rises and fades on real time, then hides. Reached through
// `s_ShowText` by code that holds no reference to it.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace pg {

class BubbleInfoUGUI : public Behaviour {
    PG_COMPONENT(BubbleInfoUGUI)
public:
    Ref<Text> m_Text;
    // Counter icons, each with a CanvasGroup and a Text on itself or a child.
    std::vector<Ref<SceneObject>> m_TextAndIcons;

    static inline BubbleInfoUGUI* Instance = nullptr;
    static inline bool bInit = false;

    static void s_ShowText(const std::string& str);
    void ShowText(const std::string& str);
    void ShowTextAndIcon(const std::vector<int>& coins);

    void OnCreate() override;
    void OnDestroy() override;

private:
    // Moves this object (the message's parent) to the nearest place where the message's rise
    // covers no control: first no drawn one, else none the pointer can reach.
    void PlaceClearOfControls(const Text& text);
    Routine _DelayHideText(float t);
    Routine _DelayHideTextAndIcon(float t, Ref<SceneObject> go);

    Vec2 designedPosition_{};  // the place the scene gave, in anchored units
};

}  // namespace pg
