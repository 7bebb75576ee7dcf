/*
 * Shows the chosen car in the shop's scene and lets the player turn the view around it. SetCar
 * builds the model and SetCarSkin recolours it, and both remember the last path so that a repeated
 * request does no work. Pointer events feed the turntable motion, whose angle is copied to the
 * camera root, so it is the camera that circles and not the car. OnCreated prepares the motion's
 * limits and the screen width those events depend on.
 */
#include <cmath>

#include "ui/shop/ShopView.h"

using Platform::Engine;

void CarMaterial::Describe(Platform::Fields<CarMaterial>& f) {
  f("color", &CarMaterial::color)("texture", &CarMaterial::texture);
}

void ShopCar::ApplyMaterial(const CarMaterial& m) {
  for (auto& h : renderers)
    if (Platform::MeshRenderer* r = h.Get()) {
      r->color = m.color;
      r->texture = m.texture;
    }
}

void ShopScene::Describe(Platform::Fields<ShopScene>& f) {
  f("carRoot", &ShopScene::carRoot)("root", &ShopScene::root)("cameraRoot", &ShopScene::cameraRoot)(
      "shopCamera", &ShopScene::shopCamera)("draggingRotateSpeedMax", &ShopScene::draggingRotateSpeedMax)(
      "draggingRotateSpeedMin", &ShopScene::draggingRotateSpeedMin)("dragSpeedDecel", &ShopScene::dragSpeedDecel)(
      "rotateScale", &ShopScene::rotateScale);
}

ShopScene* ShopScene::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindObjectOfType<ShopScene>(true) : nullptr;
}

void ShopScene::OnCreated() {
  // Starting from the angle set in the scene keeps the camera from jumping on the first frame.
  if (Platform::GameObject* c = cameraRoot.Get()) cameraAngle = c->GetLocalEulerAngles().y;
  motion.cameraAngle = cameraAngle;
  motion.draggingRotateSpeedMax = draggingRotateSpeedMax;
  motion.draggingRotateSpeedMin = draggingRotateSpeedMin;
  motion.dragSpeed = draggingRotateSpeedMin;
  motion.dragSpeedDecel = dragSpeedDecel;
  motion.rotateScale = rotateScale;
  motion.isDragging = false;
  // Pointer positions are divided by this width to get screen fractions, hence the minimum of 1.
  screenWidth = std::max(1, static_cast<int>(Engine::Current().GetBackend().ScreenSize().x));
  templatePath.clear();
  skinPath.clear();
}

void ShopScene::Update(float dt) {
  motion.Tick(dt);
  cameraAngle = motion.cameraAngle;
  if (Platform::GameObject* c = cameraRoot.Get()) c->SetLocalEulerAngles({0, cameraAngle, 0});
}

namespace {
const Platform::PointerEventData* Primary(Platform::BaseEventData& e) {
  auto* p = dynamic_cast<Platform::PointerEventData*>(&e);
  // Pointers with a positive id are ignored, so a further finger can neither move the drag nor end
  // it.
  return p && p->pointerId <= 0 ? p : nullptr;
}
// Drag speed is measured in real time, so pausing or slowing the game does not distort it.
float RealTime() { return static_cast<float>(Engine::Current().GetTime().unscaledTime); }
}  // namespace

void ShopScene::OnPointerDown(Platform::BaseEventData& e) {
  if (auto* p = Primary(e)) motion.Press(p->position.x / static_cast<float>(screenWidth), RealTime());
}

void ShopScene::OnPointerUp(Platform::BaseEventData& e) {
  if (Primary(e)) motion.Release();
}

void ShopScene::OnDrag(Platform::BaseEventData& e) {
  auto* p = Primary(e);
  if (!p || !motion.isDragging) return;
  motion.Drag(p->position.x / static_cast<float>(screenWidth), RealTime());
  cameraAngle = motion.cameraAngle;
  if (Platform::GameObject* c = cameraRoot.Get()) c->SetLocalEulerAngles({0, cameraAngle, 0});
}

void ShopScene::SetCar(const std::string& carTemplatePath, const std::string& carSkinPath) {
  if (carTemplatePath != templatePath) {
    if (ShopCar* old = activeCar.Get()) Engine::Current().Destroy(old->GetGameObject());
    activeCar.Reset();
    // Stored even if loading fails, so asking again for the same missing template does not repeat
    // the attempt and the warning.
    templatePath = carTemplatePath;
    auto t = carTemplatePath.empty() ? nullptr : Engine::Current().GetResources().LoadTemplate(carTemplatePath);
    if (t) {
      Platform::GameObject* o = Engine::Current().Instantiate(*t, carRoot.Get());
      activeCar = o->GetComponent<ShopCar>();
    } else if (!carTemplatePath.empty()) {
      Engine::Current().GetLog().Warning("[ShopScene] no car template \"" + carTemplatePath + "\"");
    }
    skinPath.clear();  // a new model takes its skin again
  }
  // An empty skin path after a model change equals the cleared one, so nothing is applied and the
  // new model keeps its own materials.
  if (carSkinPath != skinPath) {
    skinPath = carSkinPath;
    ApplySkin();
  }
}

void ShopScene::SetCarSkin(const std::string& carSkinPath) {
  if (!activeCar || carSkinPath == skinPath) return;
  skinPath = carSkinPath;
  ApplySkin();
}

void ShopScene::ApplySkin() {
  ShopCar* car = activeCar.Get();
  if (!car || skinPath.empty()) return;
  // A skin that is missing or fails to load is only logged; the car stays on screen with the
  // material it had.
  try {
    if (auto m = Engine::Current().GetResources().LoadAsset<CarMaterial>(skinPath)) car->ApplyMaterial(*m);
    else Engine::Current().GetLog().Warning("[ShopScene] no skin material \"" + skinPath + "\"");
  } catch (const std::exception& ex) {
    Engine::Current().GetLog().Error(std::string("[ShopScene] ") + ex.what());
  }
}

void ShopScene::OpenShop() {
  if (Platform::Camera* c = shopCamera.Get()) c->depth = 100;
}
void ShopScene::HideShop() {
  if (Platform::Camera* c = shopCamera.Get()) c->depth = 0;
}
void ShopScene::Show() {
  if (Platform::GameObject* r = root.Get()) r->SetActive(true);
}
void ShopScene::Hide() {
  if (Platform::GameObject* r = root.Get()) r->SetActive(false);
}
void ShopScene::Clear() {
  if (ShopCar* old = activeCar.Get()) Engine::Current().Destroy(old->GetGameObject());
  activeCar.Reset();
  // Without clearing the paths, a later SetCar with the same template would take the car as
  // present and build nothing.
  templatePath.clear();
  skinPath.clear();
}
