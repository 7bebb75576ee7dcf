/*
 * Puts a face sprite on the bubble's image and fires the animator's "Show" trigger; the type, name
 * and random-name overloads all end in SetFace. AttachEmoji leaves a bubble inactive, and ShowFace
 * activates it before picking the face.
 */
#include "minigames/shared/Emoji/Emoji.h"

using Platform::Engine;

void Emoji::SetFace(const std::string& sprite) {
  // Image and animator are checked separately, so either may be missing.
  if (Platform::Image* i = image.Get()) i->sprite = sprite;
  if (Platform::Animator* a = animator.Get()) a->SetTrigger("Show");
}

void Emoji::Show(FaceType faceType) {
  auto index = static_cast<int>(faceType);
  // With three entries, SWEAT_SMILE (4) is logged and the current sprite stays.
  if (index < 0 || index >= static_cast<int>(spriteMap.entries.size())) {
    Engine::Current().GetLog().Error("[Emoji] the sprite map has no face " + std::to_string(index));
    return;
  }
  SetFace(spriteMap.GetSprite(index));
}

void Emoji::Show(const std::string& name) { SetFace(spriteMap.GetSprite(name)); }

void Emoji::Show(const std::vector<std::string>& names) {
  // An empty list keeps the current face and fires no trigger.
  if (names.empty()) return;
  int i = Engine::Current().GetRandom().Range(0, static_cast<int>(names.size()));
  Show(names[static_cast<size_t>(i)]);
}

void Emoji::SetVisible(bool value) {
  if (Platform::Image* t = tip.Get()) t->SetEnabled(value);
  if (Platform::Image* i = image.Get()) i->SetEnabled(value);
}

void RegisterEmojiComponents() { Platform::TypeRegistry::Global().Register<Emoji>("Emoji"); }

Platform::GameObject* AttachEmoji(Platform::GameObject* bubble, Platform::GameObject* root, Platform::Camera* camera) {
  // An object without an Emoji is returned unchanged.
  if (Emoji* e = EmojiOf(bubble)) {
    e->SetFollowTarget(root, camera);
    e->SetActive(false);  // shown with its first face
  }
  return bubble;
}

Emoji* EmojiOf(const Platform::GameObject* o) { return o ? o->GetComponent<Emoji>() : nullptr; }

void ShowFace(const Platform::GameObject* o, Emoji::FaceType face) {
  if (Emoji* e = EmojiOf(o)) {
    e->SetActive(true);
    e->Show(face);
  }
}
