/*
 * Polls the boot singleton in each update; the bar is switched only when its visibility differs,
 * and the fill falls to 0 without a boot.
 */
#include "core/boot/BootProgress.h"

#include "core/boot/Boot.h"

void BootProgress::Start() {
  if (Platform::Image* i = fill.Get()) i->type = Platform::Image::FILLED;
}

void BootProgress::Update(float) {
  Boot* boot = Boot::Instance();
  bool show = boot && boot->IsSplashShowing() && !boot->isBootLoaded;
  if (Platform::GameObject* b = bar.Get())
    if (b->IsActiveSelf() != show) b->SetActive(show);
  if (Platform::Image* i = fill.Get()) i->fillAmount = boot ? boot->LoadingProgress() : 0;
}
