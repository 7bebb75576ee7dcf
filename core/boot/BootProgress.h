#pragma once
// The splash's progress bar: shown while the boot loads under the splash, its fill follows the
// boot's loading progress.
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

class BootProgress : public Platform::Component {
 public:
  Platform::Handle<Platform::GameObject> bar;  // the bar's root, shown while the splash is up
  Platform::Handle<Platform::Image> fill;      // a filled image, 0..1

  static void Describe(Platform::Fields<BootProgress>& f) { f("bar", &BootProgress::bar)("fill", &BootProgress::fill); }
  void Start() override;
  void Update(float dt) override;
};
