#pragma once
// DriveGame, the home screen's bonus level: the equipped car in its skin races down a glowing
// three-lane track to the equipped song. Every note of the song's beatmap is a target in one of
// three lanes; dragging sideways steers, and the car scores a note by being close enough to its
// lane when it gets there. Hits pay cash on the spot and shake the camera. Timing, scoring and
// the song's end are the rhythm base's (minigames/Music).
#include <string>
#include <vector>

#include "minigames/DriveGame/Feedback.h"
#include "minigames/Music/Music.h"
#include "platform/engine/Components.h"
#include "platform/engine/Effects.h"

namespace DriveGame {

class DriveLevel;

// Items reach their level as the rhythm base; this is the drive level behind it.
DriveLevel* DriveOf(Music::LevelItem& item);

// The player's car: slides towards a target x at steerSpeed and leans into its moves.
class Car : public Music::LevelItem {
 public:
  Platform::GameObject* cachedTransform = nullptr;
  float laneWidth = 2.5f;
  float x = 0, lastX = 0;
  float steerSpeed = 30;  // lateral units per second
  bool isMoving = false;
  float targetX = 0;
  float rotateScale = 1.5f, rotateMaxAmount = 25;  // degrees per (unit per second), degrees
  float angle = 0, velAngle = 0;
  std::vector<Platform::Handle<Platform::MeshRenderer>> renderers;  // take the skin material
  Platform::Handle<Platform::GameObject> modelRoot;                  // the car model goes under it

  static void Describe(Platform::Fields<Car>& f) {
    f("steerSpeed", &Car::steerSpeed)("rotateScale", &Car::rotateScale)("rotateMaxAmount", &Car::rotateMaxAmount)(
        "renderers", &Car::renderers)("modelRoot", &Car::modelRoot);
  }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  void UpdateLevel(float dt) override;
  // Puts the model template (a shop car) under the car and takes its skin renderers.
  void SetModel(const std::string& templatePath);
  // Loads the skin material at that resource path onto every skin renderer.
  void SetSkin(const std::string& skinPath);
  void Move(float tx) {
    targetX = tx;
    isMoving = true;
  }
  void MoveDiff(float diffX) { Move(x + diffX); }
  void StopMove() { isMoving = false; }
  float GetX() const { return x; }
  // How far the car still is from targetX after steering for timeOffset seconds (>= 0).
  float GetDeltaX(float tx, float timeOffset) const;
};

// A note's target on the track.
class Target : public Music::RhythmObject {
 public:
  Platform::Handle<Platform::Animator> animator;
  Platform::Handle<Platform::GameObject> display;  // hidden once the note is caught
  Platform::GameObject* cachedTransform = nullptr;
  float z = 0;
  static void Describe(Platform::Fields<Target>& f) { f("animator", &Target::animator)("display", &Target::display); }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  // Places it; local scale (-direction, 1, 1).
  void Init(Platform::Vector3 position, float direction);
  void Hit();
  // A missed note's target turns the miss colour, so the player sees which one it was.
  void Miss();
  void RecordHit(Music::HitResult r) override;
  void UpdateLevel(float dt) override;
};

// The colour of a section, faded in over colorTransitionTime when the section changes.
struct SectionColor {
  std::vector<Platform::Color> colors;
  float colorTransitionTime = 0.5f;
  Platform::Color currentColor, sourceColor, targetColor;
  bool isInColorTransition = false;
  float colorTransitionTimer = 0;
  int curMode = -1;
  // The new colour for this frame, or false when nothing changes.
  bool Step(int section, float dt, bool first);
};

// One track segment.
class Track : public Music::LevelItem {
 public:
  std::vector<Platform::Color> colors;
  float colorTransitionTime = 0.5f;
  std::vector<Platform::Handle<Platform::MeshRenderer>> renderers;
  std::string colorPropertyName = "color";
  SectionColor section;
  bool started = false;
  static void Describe(Platform::Fields<Track>& f) {
    f("colors", &Track::colors)("colorTransitionTime", &Track::colorTransitionTime)("renderers", &Track::renderers)(
        "colorPropertyName", &Track::colorPropertyName);
  }
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
};

// Scenery beside the track.
class RailObject : public Music::LevelItem {
 public:
  float z = 0;
  static void Describe(Platform::Fields<RailObject>&) {}
  virtual void Init(float atZ) { z = atZ; }
  void UpdateLevel(float dt) override;
};

// Scenery that animates to the beat: its speed fits cycleLength into a beat, its "Offset" is its
// place in the cycle.
class AnimatedRailObject : public RailObject {
 public:
  Platform::Handle<Platform::Animator> animator;
  float cycleLength = 1, beatMultiplier = 1;
  float offset = 0, speed = 1;  // what the animator got (kept for an object without one)
  template <class C>
  static void DescribeAnimated(Platform::Fields<C>& f) {
    f("animator", &AnimatedRailObject::animator)("cycleLength", &AnimatedRailObject::cycleLength)(
        "beatMultiplier", &AnimatedRailObject::beatMultiplier);
  }
  static void Describe(Platform::Fields<AnimatedRailObject>& f) { DescribeAnimated(f); }
  void Init(float atZ) override;
};

// An arch over the track in the section's colour; it pulses to the beat.
class RingRailObject : public AnimatedRailObject {
 public:
  std::vector<Platform::Color> colors;
  float colorTransitionTime = 0.5f;
  std::vector<Platform::Handle<Platform::MeshRenderer>> renderers;
  std::string colorPropertyName = "color";
  SectionColor section;
  static void Describe(Platform::Fields<RingRailObject>& f) {
    DescribeAnimated(f);
    f("colors", &RingRailObject::colors)("colorTransitionTime", &RingRailObject::colorTransitionTime)(
        "renderers", &RingRailObject::renderers)("colorPropertyName", &RingRailObject::colorPropertyName);
  }
  void Init(float atZ) override;
  void UpdateLevel(float dt) override;
};

// Smoke puffs beside the track in the section's colour.
class SmokeRailObject : public RailObject {
 public:
  std::vector<Platform::Color> colors;
  float colorTransitionTime = 0.5f;
  std::vector<Platform::Handle<Platform::ParticleSystem>> particles;
  SectionColor section;
  static void Describe(Platform::Fields<SmokeRailObject>& f) {
    f("colors", &SmokeRailObject::colors)("colorTransitionTime", &SmokeRailObject::colorTransitionTime)(
        "particles", &SmokeRailObject::particles);
  }
  void Init(float atZ) override;
  void UpdateLevel(float dt) override;
};

// Bends the world to the beat through the global shader values "_CurvePower" and
// "_CurveMultiplier" (the window's vertex stage bends what it draws; headless draws nothing).
class CurveManager : public Music::LevelItem {
 public:
  static constexpr const char* CURVE_POWER = "_CurvePower";
  static constexpr const char* CURVE_MULTIPLIER = "_CurveMultiplier";
  float curvePower = 2, beatMultiplier = 1;
  float curveXFreq = 1, curveXMin = -0.0005f, curveXMax = 0.0005f;
  float curveYFreq = 1, curveYMin = -0.0002f, curveYMax = 0.0002f;
  float curveX = 0, curveY = 0;
  Platform::Vector4 curveMultiplier;
  static void Describe(Platform::Fields<CurveManager>& f) {
    f("curvePower", &CurveManager::curvePower)("beatMultiplier", &CurveManager::beatMultiplier)(
        "curveXFreq", &CurveManager::curveXFreq)("curveXMin", &CurveManager::curveXMin)("curveXMax", &CurveManager::curveXMax)(
        "curveYFreq", &CurveManager::curveYFreq)("curveYMin", &CurveManager::curveYMin)("curveYMax", &CurveManager::curveYMax);
  }
  void OnCreated() override;
  // The bend ends with the level: other scenes are drawn straight.
  void OnDisable() override;
  void UpdateLevel(float dt) override;
  // offset: from the camera; x and y move by offset.z ^ curvePower times the curve.
  void ModifyCameraOffset(Platform::Vector3& offset) const;
};

// A small camera shake: the object it sits on (between the rig and the camera) is moved by a
// random offset that dies away over the shake's duration.
class CameraShake : public Platform::Component {
 public:
  float amount = 0, duration = 0, timer = 0;
  float scale = 0.15f;  // world units per unit of shake amount
  static void Describe(Platform::Fields<CameraShake>& f) { f("scale", &CameraShake::scale); }
  void Shake(float shakeAmount, float shakeDuration);
  bool IsShaking() const { return timer < duration; }
  void LateUpdate(float dt) override;
};

// The image glow of the track: the window draws a cheap bloom with these values; headless nothing.
class GlowControl : public Platform::Component {
 public:
  float BlurAmount = 2;
  Platform::Color BloomColor{1, 1, 1, 1};
  float BloomAmount = 1, BloomThreshold = 0.2f;
  static void Describe(Platform::Fields<GlowControl>& f) {
    f("BlurAmount", &GlowControl::BlurAmount)("BloomColor", &GlowControl::BloomColor)(
        "BloomAmount", &GlowControl::BloomAmount)("BloomThreshold", &GlowControl::BloomThreshold);
  }
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate(float dt) override;
};

// The camera rig: rides along the track at the car's distance and follows its x.
class GameCamera : public Music::LevelItem {
 public:
  Platform::GameObject* cachedTransform = nullptr;
  Platform::Handle<Platform::Camera> mainCamera;
  bool followCar = true;
  Platform::Handle<GlowControl> glowControl;
  static void Describe(Platform::Fields<GameCamera>& f) {
    f("mainCamera", &GameCamera::mainCamera)("followCar", &GameCamera::followCar)("glowControl", &GameCamera::glowControl);
  }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  void UpdateLevel(float dt) override;
  void LateUpdateLevel(float dt) override;
  Platform::Vector2 GetScreenPos(Platform::Vector3 p) const;
  // Where the camera ray through a screen point meets the ground y = 0.
  Platform::Vector3 GetGroundPos(Platform::Vector2 screenPos) const;
  Platform::Vector3 GetMainCameraPosition() const;
  void EnableBloom(bool b);
};

// Keeps its object at the car's distance along the track.
class TrackFollower : public Music::LevelItem {
 public:
  static void Describe(Platform::Fields<TrackFollower>&) {}
  void LateUpdateLevel(float dt) override;
};

class DriveLevel : public Music::Level {
 public:
  static constexpr float SPAWN_DISTANCE = 220;
  static constexpr float UNSPAWN_DISTANCE = 60;
  static constexpr float TOUCH_SENSITIVITY = 20;
  static constexpr float GOOD_OFFSET = 0.7f;
  static constexpr float NORMAL_OFFSET = 1.2f;
  static constexpr float BAD_CHECK_DISTANCE = 7.5f;
  static constexpr float SHAKE_GOOD_AMOUNT = 1.5f, SHAKE_GOOD_DURATION = 0.3f;
  static constexpr float SHAKE_NORMAL_AMOUNT = 1, SHAKE_NORMAL_DURATION = 0.3f;
  static constexpr int MAX_SPAWNS_PER_FRAME = 64;  // scenery spawned per type and frame
  static constexpr size_t EVENT_KINDS = 0;         // the drive level plays notes only

  struct RailObjectData {
    Platform::TemplateRef template_;
    float startOffset = 0;
    float gap = 10;
    static void Describe(Platform::Fields<RailObjectData>& f) {
      f("template", &RailObjectData::template_)("startOffset", &RailObjectData::startOffset)("gap", &RailObjectData::gap);
    }
  };

  std::vector<RailObjectData> railObjectsData;
  int numRailObjectTypes = 0;
  std::vector<int> railObjectNextIndices;
  float trackLength = 10;
  Platform::Handle<GameCamera> gameCamera;
  float trackWidth = 9, laneWidth = 2.5f, runSpeed = 30;
  int totalTrackSegments = 28;
  Platform::TemplateRef trackSegmentTemplate;
  Platform::Handle<CameraShake> cameraShake;
  std::vector<Platform::Handle<Track>> trackSegments;
  float startTrackZ = 0;
  int numTrackSegments = 0;
  float startZ = 0;
  Platform::Handle<Car> car;
  Platform::TemplateRef targetTemplate;
  int spawnHitObjectId = 0;
  float screenWidth = 720;
  std::vector<Music::HitObject*> badHitObjectQueue;
  int sectionBeatCount = 16;
  int curSectionIndex = 0;
  Platform::Handle<CurveManager> curveManager;
  Platform::Vector2 lastScreenPos;
  float lastX = 0;
  Platform::Handle<Platform::GameObject> trackRoot;  // where segments, targets and scenery go
  std::string songPath;  // the song folder played ("Songs/cruise")
  Platform::Handle<PlayFeedback> feedback;  // score, combo, judgement pops and the result card
  bool songFinished = false;                // the last note is judged and the result is up

  static void Describe(Platform::Fields<DriveLevel>& f) {
    DescribeLevel(f);
    f("railObjectsData", &DriveLevel::railObjectsData)("trackLength", &DriveLevel::trackLength)(
        "gameCamera", &DriveLevel::gameCamera)("trackWidth", &DriveLevel::trackWidth)("laneWidth", &DriveLevel::laneWidth)(
        "runSpeed", &DriveLevel::runSpeed)("totalTrackSegments", &DriveLevel::totalTrackSegments)(
        "trackSegmentTemplate", &DriveLevel::trackSegmentTemplate)("cameraShake", &DriveLevel::cameraShake)(
        "car", &DriveLevel::car)("targetTemplate", &DriveLevel::targetTemplate)(
        "sectionBeatCount", &DriveLevel::sectionBeatCount)("curveManager", &DriveLevel::curveManager)(
        "trackRoot", &DriveLevel::trackRoot);
  }

  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void EndLevel(bool isRefresh) override;
  void OnTouchDown(Platform::Vector2 screenPos, float dt) override;
  void OnTouchUp(Platform::Vector2 screenPos, float dt) override;
  void OnTouchDrag(Platform::Vector2 screenPos, float dt) override;
  void ProcessHitObject(Music::HitObject& hit, int32_t timeOffset) override;
  void OnRecordHit(Music::HitObject& hit, Music::HitResult result) override;
  bool IsShopLevel() override { return true; }
  size_t EventKindCount() const override { return EVENT_KINDS; }

  float GetCarX() const;
  float GetCurrentDistance() const { return static_cast<float>(currentTrackTime) * runSpeed; }
  bool NeedUnspawn(float z) const { return z < GetCurrentDistance() - UNSPAWN_DISTANCE; }
  int GetCurrentSectionIndex() const { return curSectionIndex; }
  void ModifyCurvePosition(Platform::Vector3& position) const;
  void AddCash(Target& target);
  // The lane of a note: -1, 0 or +1.
  static int LaneOf(const Music::HitObject& hit);
  // The preference key of the song's best score ("BEST_SCORE_CRUISE" for "Songs/cruise").
  static std::string BestScoreKey(const std::string& song);
  // The song's best score kept so far (0 when none).
  static int GetBestScore(const std::string& song);
  // Every live target, nearest first.
  std::vector<Target*> LiveTargets() const;
  // The missed-note queue: a note passed by more than BAD_CHECK_DISTANCE is Bad, one the car
  // has steered into since is Normal, the others wait (run every frame).
  void ProcessBadQueue();

 private:
  void SpawnTrack();
  void SpawnTargets();
  void SpawnRailObjects();
  void AssignLanes();
  // Once the last note is judged: keeps the best score (isBestScore) and shows the result card;
  // the music's outro plays on until the rhythm base reports the win.
  void FinishSong();
  // Records the result of a note with its target at hand for the hit feedback.
  void Judge(Music::HitObject& hit, Music::HitResult result);
  Platform::Handle<Target> judgedTarget;
};

// Registers DriveGame's component types, its level checker and its bot.
void RegisterComponents();

}  // namespace DriveGame
