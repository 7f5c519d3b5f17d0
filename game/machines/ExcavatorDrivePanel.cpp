/*
 * Keeps the driving panel in step with the machine in use. ShowControlsFor stores the machine and
 * swaps the two sets of controls, and the other two handlers act on that stored machine. An
 * ExcavatorScript on it is what marks the excavator.
 */
#include "game/machines/ExcavatorDrivePanel.h"

#include "game/machines/ExcavatorScript.h"

namespace pg {

void ExcavatorDrivePanel::OnEnable() {
    EventManager::SwitchVehicleControlsEvent.Subscribe(
        Event<SceneObject*>::Handler::Of<&ExcavatorDrivePanel::ShowControlsFor>(this));
    EventManager::SwitchToolControlsEvent.Subscribe(
        Event<bool>::Handler::Of<&ExcavatorDrivePanel::ControlsSwitched>(this));
    EventManager::SwitchSteerControlEvent.Subscribe(
        Event<eSteerControlType>::Handler::Of<&ExcavatorDrivePanel::SteeringChosen>(this));
}

void ExcavatorDrivePanel::OnDisable() {
    EventManager::SwitchVehicleControlsEvent.Unsubscribe(
        Event<SceneObject*>::Handler::Of<&ExcavatorDrivePanel::ShowControlsFor>(this));
    EventManager::SwitchToolControlsEvent.Unsubscribe(
        Event<bool>::Handler::Of<&ExcavatorDrivePanel::ControlsSwitched>(this));
    EventManager::SwitchSteerControlEvent.Unsubscribe(
        Event<eSteerControlType>::Handler::Of<&ExcavatorDrivePanel::SteeringChosen>(this));
}

// No machine, or one that is gone, counts as the truck.
bool ExcavatorDrivePanel::Tracked() const {
    SceneObject* m = machine_.Get();
    return m && m->GetComponent<ExcavatorScript>();
}

void ExcavatorDrivePanel::HideSteering() {
    hiddenSteering_.clear();
    for (const Ref<SceneObject>& o : truckSteering)
        if (SceneObject* t = o.Get()) {
            // The state must be noted before the control is hidden, or it would be recorded as
            // hidden and stay so for the truck.
            hiddenSteering_.emplace_back(o, t->ActiveSelf());
            t->SetActive(false);
        }
}

void ExcavatorDrivePanel::ShowControlsFor(SceneObject* machine) {
    machine_ = machine;
    bool tracks = Tracked();
    if (SceneObject* e = excavatorControls.Get()) e->SetActive(tracks);
    for (const Ref<SceneObject>& o : truckControls)
        if (SceneObject* t = o.Get()) t->SetActive(!tracks);
    if (tracks) {
        HideSteering();
    } else {
        // Puts back what was noted, so a control that the steering choice had left hidden stays
        // hidden. The list is empty if the excavator was not driven before.
        for (auto& [o, shown] : hiddenSteering_)
            if (SceneObject* t = o.Get()) t->SetActive(shown);
        hiddenSteering_.clear();
    }
    if (Text* t = helpText.Get()) t->text = tracks ? excavatorHelp : truckHelp;
}

void ExcavatorDrivePanel::ControlsSwitched(bool toolMode) {
    // Back on the driving panel its arrows drive, whatever the tool panel's DRIVE toggle was left at.
    SceneObject* m = machine_.Get();
    auto* tracks = m ? m->GetComponent<ExcavatorScript>() : nullptr;
    if (tracks && !toolMode) tracks->InDriveMode = true;
}

void ExcavatorDrivePanel::SteeringChosen(eSteerControlType) {
    // Hiding again also notes the new choice: if the wheel was just shown in place of the arrows,
    // the wheel is what returns with the truck. This needs the controls to have been switched
    // before this handler runs.
    if (Tracked()) HideSteering();
}

}  // namespace pg
