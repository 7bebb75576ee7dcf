#pragma once
// The face bubble over a car: a HUD attachment that follows the car on screen and shows a face
// picked by type, by name or at random from a list of names.
#include <string>
#include <vector>

#include "core/localization/LanguageData.h"
#include "ui/hud/HUDParts.h"

class Emoji : public AttachmentObject {
 public:
  enum class FaceType : int32_t { ANGRY = 0, CONFOUNDED = 1, HEART = 2, NEUTRAL = 3, SWEAT_SMILE = 4 };
  Platform::Handle<Platform::Animator> animator;
  SpriteMap spriteMap;  // entry i is the face of FaceType i
  Platform::Handle<Platform::Image> tip;
  Platform::Handle<Platform::Image> image;
  static void Describe(Platform::Fields<Emoji>& f) {
    f("animator", &Emoji::animator)("spriteMap", &Emoji::spriteMap)("tip", &Emoji::tip)("image", &Emoji::image);
  }
  // The face of that type; a sprite map without that entry is an error entry naming the face.
  void Show(FaceType faceType);
  // The face stored under name (none for an empty or unknown name).
  void Show(const std::string& name);
  // One of the names, drawn uniformly.
  void Show(const std::vector<std::string>& names);
  void SetVisible(bool value) override;

 private:
  void SetFace(const std::string& sprite);
};

// A level's new bubble (an object from its emoji template, as the HUD made it) set to follow
// `root` through `camera`, hidden until its first face; returns the object (null stays null).
Platform::GameObject* AttachEmoji(Platform::GameObject* bubble, Platform::GameObject* root, Platform::Camera* camera);
// The bubble on an object, or null (also for a null object).
Emoji* EmojiOf(const Platform::GameObject* o);
// Shows the bubble on the object with that face; nothing for an object without one.
void ShowFace(const Platform::GameObject* o, Emoji::FaceType face);

// Registers "Emoji" (idempotent).
void RegisterEmojiComponents();
