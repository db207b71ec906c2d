#include "engine/audio/audio_device.h"

#include <SDL.h>

#include "engine/audio/mixer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Browsers keep a page's audio suspended until a gesture; Chrome counts touchend and click as
// one, not the touchstart SDL listens for, so the page listens for those too.
// clang-format off
EM_JS(void, sky_resume_audio_on_gesture, (), {
  const resume = function() {
    const sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  };
  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function(name) {
    document.addEventListener(name, resume, {capture: true, passive: true});
  });
});
// clang-format on
#endif

namespace sky {

void AudioDevice::Pull(void* device, uint8_t* stream, int bytes) {
  Mixer* mixer = static_cast<AudioDevice*>(device)->mixer_;
  if (!mixer) {
    SDL_memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  mixer->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot start the audio system: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<AudioDevice> d(new AudioDevice());
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
#ifdef __EMSCRIPTEN__
  // The browser calls back on the page's own thread, between frames: a longer buffer rides out
  // a slow frame.
  want.samples = 2048;
#else
  want.samples = 1024;
#endif
  want.callback = Pull;
  want.userdata = d.get();
  d->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (d->id_ == 0) {
    error = std::string("cannot open an audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  d->rate_ = have.freq;
#ifdef __EMSCRIPTEN__
  sky_resume_audio_on_gesture();
#endif
  return d;
}

AudioDevice::~AudioDevice() {
  if (id_) {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioDevice::Start(Mixer& mixer) {
  SDL_LockAudioDevice(id_);
  mixer_ = &mixer;
  SDL_UnlockAudioDevice(id_);
  SDL_PauseAudioDevice(id_, 0);
}

void AudioDevice::SetPaused(bool paused) {
  if (mixer_) SDL_PauseAudioDevice(id_, paused ? 1 : 0);
}

}  // namespace sky
