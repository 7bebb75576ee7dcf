/*
 * Runs the registration routines of the engine, the interface, the shared parts and the minigames
 * from one function, so that a single call makes their component types known by name. Nothing is
 * returned or kept here; whatever the routines record stays with their own modules. Content can
 * name a type only once its module's call has run, so this has to happen before content is loaded.
 */
#include "app/Registry.h"

#include "core/debug/Terminal.h"
#include "core/game/Game.h"
#include "minigames/Sample/Sample.h"
#include "platform/engine/Components.h"
#include "platform/ui/UI.h"
#include "minigames/GetOut/GetOut.h"
#include "minigames/Amaze/Amaze.h"
#include "minigames/RoadBuild/RoadBuild.h"
#include "minigames/RoadFill/RoadFill.h"
#include "minigames/ParkingJam/ParkingJam.h"
#include "minigames/DrivePark/DrivePark.h"
#include "minigames/Overtake/Overtake.h"
#include "minigames/RoadChase/RoadChase.h"
#include "minigames/TrafficRun/TrafficRun.h"
#include "minigames/DriveGame/DriveGame.h"
#include "minigames/RoadTurn/RoadTurn.h"
#include "minigames/CarRamp/CarRamp.h"
#include "minigames/CarWash/CarWash.h"
#include "minigames/RoadCrash/RoadCrash.h"
#include "minigames/CarHill/CarHill.h"
#include "sdk/foundation/Foundation.h"
#include "audio/SoundSystem.h"
#include "minigames/shared/Props.h"
#include "binding/components/ContextBinders.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/tracking/TrackingManager.h"
#include "minigames/shared/Emoji/Emoji.h"
#include "platform/animation/Animator.h"
#include "platform/camera/CameraRig.h"
#include "platform/paint/PaintCanvas.h"
#include "ui/hud/HUDView.h"
#include "ui/tutorial/TutorialView.h"
#include "ui/views/UIManager.h"
#include "ui/result/EndGameView.h"
#include "ui/settings/SettingsViews.h"
#include "ui/shop/ShopView.h"
#include "core/boot/Boot.h"
#include "events/Events.h"
#include "monetisation/ads/AdMediation.h"
#include "monetisation/attribution/AttributionTracker.h"
#include "monetisation/push/PushManager.h"
#include "sdk/crosspromo/CrossPromo.h"

namespace App {

// A new module needs a call in this list as well as its include above, since including the header
// does not run its registration function. Many modules use the same name, RegisterComponents, and
// only the namespace prefix decides which one runs. No flag is kept, so a second call repeats the
// whole list.
void RegisterAllComponents() {
  Platform::RegisterEngineComponents();
  Platform::RegisterUIComponents();
  // Calls without a prefix are looked up in App first, then in the global namespace. A function of
  // the same name added to App would therefore be called instead, with no compile error.
  RegisterGameComponents();
  Debug::RegisterDebugComponents();
  Sample::RegisterComponents();
  GetOut::RegisterComponents();
  Amaze::RegisterComponents();
  RoadBuild::RegisterComponents();
  RoadFill::RegisterComponents();
  ParkingJam::RegisterComponents();
  Overtake::RegisterComponents();
  RoadChase::RegisterComponents();
  DriveGame::RegisterComponents();
  DrivePark::RegisterComponents();
  RoadTurn::RegisterComponents();
  CarRamp::RegisterComponents();
  CarWash::RegisterComponents();
  TrafficRun::RegisterComponents();
  RoadCrash::RegisterComponents();
  CarHill::RegisterComponents();
  Corvane::RegisterComponents();
  RegisterSoundComponents();
  RegisterSharedComponents();
  Binding::RegisterComponents();
  // The one call here not named as a registration. It runs ahead of the tracking components, an
  // order to keep unless both sides have been checked.
  Corvane::SDK::InstallDeviceIdentity();
  Corvane::SDK::RegisterTrackingComponents();
  Platform::RegisterAnimationComponents();
  Platform::RegisterCameraComponents();
  Platform::RegisterPaintComponents();
  RegisterViewComponents();
  RegisterHUDComponents();
  RegisterTutorialViewComponents();
  RegisterEmojiComponents();
  RegisterShopComponents();
  RegisterEndGameComponents();
  RegisterSettingsComponents();
  RegisterBootComponents();
  Events::RegisterComponents();
  Monetisation::RegisterAdComponents();
  Monetisation::RegisterPushComponents();
  Monetisation::RegisterAttributionComponents();
  Corvane::RegisterCrossPromoComponents();
}

}  // namespace App
