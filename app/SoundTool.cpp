/*
 * Loads the sound system template into an engine of its own and either lists the clips and groups
 * or plays the named ones in turn. Playing steps the engine in fixed frames, paced to real time by
 * a sleep when an audio device is open and running at full speed when headless. Exit code 1 means
 * wrong usage or an unknown name, and 2 a missing template or audio output.
 */
#include "app/SoundTool.h"

#include <chrono>
#include <iomanip>
#include <thread>

#include "app/Options.h"
#include "app/Registry.h"
#include "audio/SoundSystem.h"
#include "platform/audio/SdlAudio.h"
#include "platform/engine/Engine.h"

namespace App {

namespace {
constexpr float LOOP_SECONDS = 4;  // how long a looping clip is let play
constexpr float FRAME = 1.0f / 60;
}  // namespace

int RunSounds(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  Args a(argv);
  bool headless = a.Flag("--headless");
  std::string contentDir = DefaultContentDir();
  if (auto v = a.Value("--content-dir")) contentDir = *v;
  std::vector<std::string> rest = a.Rest();
  if (!a.error.empty() || rest.empty() || (rest[0] != "list" && rest[0] != "play")) {
    err << "usage: minicars sounds list | play [--headless] NAME|GROUP ... (NAME as in SoundIDs, e.g. WIN; GROUP e.g. SWIPE)\n";
    return 1;
  }
  RegisterAllComponents();
  Platform::EngineOptions eo;
  eo.contentDir = contentDir;
  Platform::Engine engine(std::move(eo));
  auto tpl = engine.GetResources().LoadTemplate("Prefabs/Audio/SoundSystem");
  if (!tpl) {
    err << "minicars sounds: no template \"Prefabs/Audio/SoundSystem\" in " << contentDir << "\n";
    return 2;
  }
  engine.Instantiate(*tpl);
  // One frame passes between creating the sound system and fetching its instance below.
  engine.Step(FRAME);
  SoundSystem* ss = SoundSystem::Instance();
  if (rest[0] == "list") {
    for (int i = 0; i < SOUND_ID_COUNT; ++i) {
      auto& c = ss->clips[static_cast<size_t>(i)];
      // An id without a clip is still listed, with a length of 0.00, so the list covers every
      // index below SOUND_ID_COUNT.
      out << std::left << std::setw(18) << SoundIdName(static_cast<SoundIDs>(i)) << std::setw(24) << c.path
          << std::fixed << std::setprecision(2) << (c ? c.asset->Length() : 0.0f) << " s\n";
    }
    for (auto& [name, members] : ss->soundGroups) out << "group " << name << ": " << members.size() << " clips\n";
    return 0;
  }
  if (!headless && !Platform::OpenSdlAudioDevice(engine)) {
    err << "minicars sounds: no audio output; try --headless\n";
    return 2;
  }
  for (size_t i = 1; i < rest.size(); ++i) {
    const std::string& name = rest[i];
    // A name that maps to EMPTY is tried as a group name. Music and ambience have their own play
    // calls, and all other ids play as effects.
    SoundIDs id = SoundIdFromName(name);
    Platform::AudioSource* s = nullptr;
    if (id == SoundIDs::MUSIC) s = ss->PlayBGM(id);
    else if (id == SoundIDs::AMBIENCE_CITY) s = ss->PlayAmbience(id, true, 1);
    else if (id != SoundIDs::EMPTY) s = ss->PlaySFX(id);
    else s = ss->PlaySFXGroup(name);
    // The first unknown name ends the run; names before it have already been played.
    if (!s) {
      err << "minicars sounds: no sound or group \"" << name << "\"\n";
      return 1;
    }
    out << name << ": " << s->clip.path << std::flush;
    float played = 0;
    // Stops at the clip's end or after about 240 frames, whichever comes first, so a long clip
    // that does not loop is cut as well. The time is counted in engine frames: a clip that ends
    // after 30 of them reports 0.50 s.
    while (s->IsPlaying() && played < LOOP_SECONDS) {
      engine.Step(FRAME);
      played += FRAME;
      if (!headless) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(FRAME * 1e6f)));
    }
    s->Stop();
    if (id == SoundIDs::MUSIC) ss->StopMusic();
    out << ", " << std::fixed << std::setprecision(2) << played << " s\n";
  }
  return 0;
}

}  // namespace App
