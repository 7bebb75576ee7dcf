// The car wash bot sprays as a person would: it holds the finger down and sweeps the jet over
// the car as it looks on the screen (its outline seen through the camera), row by row across
// the car and back, while the turntable brings the other sides round. The aim moves by the
// finger's displacement, so a finger pressed where the aim starts (the screen's middle) keeps
// the aim under it.
#include <algorithm>
#include <cmath>

#include "core/autoplay/Bot.h"
#include "minigames/CarWash/CarWash.h"

namespace CarWash {

namespace {

class WashBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    const Vector2 screen = engine.ScreenSize();
    if (level->state != Level::State::RUN) {
      if (holding) input.Release(finger);
      holding = false;
      return;
    }
    float x0, y0, x1, y1;
    if (!CarOnScreen(*level, screen, x0, y0, x1, y1)) return;
    if (!holding) {
      // The aim starts in the middle of the screen; the finger goes down there.
      finger = {screen.x * 0.5f, screen.y * 0.5f};
      input.Press(finger);
      holding = true;
      return;
    }
    // The current row's far end: rows from the car's top to its bottom and back.
    const float k = ROWS > 1 ? static_cast<float>(row) / static_cast<float>(ROWS - 1) : 0.5f;
    const Vector2 goal{rightward ? x1 : x0, y1 + (y0 - y1) * k};
    const float step = screen.y * SWEEP_SPEED * std::max(engine.GetTime().deltaTime, 1.0f / 120);
    const Vector2 d = goal - finger;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len <= step) {
      finger = goal;
      rightward = !rightward;
      row += down ? 1 : -1;
      if (row >= ROWS - 1 || row <= 0) down = row <= 0;
      row = std::clamp(row, 0, ROWS - 1);
    } else {
      finger = finger + d * (step / len);
    }
    input.Move(finger);
  }

 private:
  // The screen rectangle of the car's body, a little inside its outline; false when it is not
  // in front of the camera.
  static bool CarOnScreen(const Level& level, Vector2 screen, float& x0, float& y0, float& x1, float& y1) {
    Platform::Camera* cam = level._mainCamera.Get();
    Platform::MeshRenderer* body = level.itemRenderer.Get();
    auto* collider = body ? body->GetGameObject()->GetComponent<Platform::Collider>() : nullptr;
    if (!cam || !collider) return false;
    const Platform::Bounds b = collider->GetBounds();
    x0 = y0 = 1e30f;
    x1 = y1 = -1e30f;
    for (int i = 0; i < 8; ++i) {
      const Vector3 c{i & 1 ? b.Max().x : b.Min().x, i & 2 ? b.Max().y : b.Min().y, i & 4 ? b.Max().z : b.Min().z};
      const Vector3 s = cam->WorldToScreenPoint(c);
      if (s.z <= 0) return false;
      x0 = std::min(x0, s.x);
      x1 = std::max(x1, s.x);
      y0 = std::min(y0, s.y);
      y1 = std::max(y1, s.y);
    }
    const float mx = (x1 - x0) * INSET, my = (y1 - y0) * INSET;
    x0 = std::clamp(x0 + mx, 1.0f, screen.x - 1);
    x1 = std::clamp(x1 - mx, 1.0f, screen.x - 1);
    y0 = std::clamp(y0 + my, 1.0f, screen.y - 1);
    y1 = std::clamp(y1 - my, 1.0f, screen.y - 1);
    return x1 > x0 && y1 > y0;
  }

  static constexpr int ROWS = 11;             // rows of a sweep over the car
  static constexpr float SWEEP_SPEED = 1.2f;  // screen heights a second
  static constexpr float INSET = 0.04f;       // share of the outline left out at each side

  bool holding = false;
  Vector2 finger;
  int row = 0;
  bool down = true;
  bool rightward = true;
};

}  // namespace

void RegisterBot() {
  Autoplay::Bots()["CarWash.Level"] = [] { return std::make_unique<WashBot>(); };
}

}  // namespace CarWash
