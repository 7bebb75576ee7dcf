#include "minigames/shared/Emoji/Emoji.h"

using Platform::Engine;

void Emoji::SetFace(const std::string& sprite) {
  if (Platform::Image* i = image.Get()) i->sprite = sprite;
  if (Platform::Animator* a = animator.Get()) a->SetTrigger("Show");
}

void Emoji::Show(FaceType faceType) {
  auto index = static_cast<size_t>(faceType);
  if (index >= spriteMap.size()) {
    Engine::Current().GetLog().Error("[Emoji] the sprite map has no face " + std::to_string(index));
    return;
  }
  SetFace(spriteMap[index].sprite);
}

void Emoji::Show(const std::string& name) {
  std::string sprite;
  if (!name.empty())
    for (auto& e : spriteMap)
      if (e.name == name) sprite = e.sprite;  // a later entry with the same name wins
  SetFace(sprite);
}

void Emoji::Show(const std::vector<std::string>& names) {
  if (names.empty()) return;
  int i = Engine::Current().GetRandom().Range(0, static_cast<int>(names.size()));
  Show(names[static_cast<size_t>(i)]);
}

void Emoji::SetVisible(bool value) {
  if (Platform::Image* t = tip.Get()) t->SetEnabled(value);
  if (Platform::Image* i = image.Get()) i->SetEnabled(value);
}

void RegisterEmojiComponents() { Platform::TypeRegistry::Global().Register<Emoji>("Emoji"); }
