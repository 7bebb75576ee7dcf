#pragma once
// The real output device for the window build.
#include <string>

namespace Platform {

class Engine;

// Opens the default SDL audio output and makes it the engine's audio device (44100 Hz stereo).
// On failure the null device stays and the reason is logged; false then.
bool OpenSdlAudioDevice(Engine& engine);

}  // namespace Platform
