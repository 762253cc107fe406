// Sounds: PlaySound and sndPlaySound find the sound as the platform does (a .wav file, a wave in
// memory, a system alias) and play nothing, but take its length on the program's clock: a
// synchronous sound returns when it would have ended, and until then (a looped one until it is
// stopped) SND_NOSTOP finds the device busy. A sound that is not found plays the default sound;
// with SND_NODEFAULT nothing plays, and a synchronous call fails while an asynchronous one (which
// looks for its sound after returning) succeeds. The beeps (MessageBeep, Beep) make no sound either.
#include <mutex>
#include <vector>

#include "../kernel32/standin_internal.h"
#include "../script/script.h"

using namespace standin;

namespace {

constexpr size_t kMaxSoundFileBytes = 64u << 20;

struct Playing {
  std::mutex lock;
  script::SoundDevice device;
};

Playing &Device() {
  static auto *device = new Playing;
  return *device;
}

void ResetSound() {
  std::lock_guard<std::mutex> guard(Device().lock);
  Device().device = script::SoundDevice{};
}

ResetRegistrar resetSound(ResetSound);

bool ReadSoundFile(const char *name, std::vector<unsigned char> *bytes) {
  std::vector<BYTE> file;
  if (!ReadWholeFile(name, kMaxSoundFileBytes, &file)) return false;
  bytes->assign(file.begin(), file.end());
  return true;
}

const script::SoundServices kServices{ClockMicroseconds, ReadSoundFile};

BOOL Play(LPCSTR sound, DWORD fdwSound) {
  DWORD wait = 0;
  BOOL played;
  {
    std::lock_guard<std::mutex> guard(Device().lock);
    played = script::PlaySoundTimed(Device().device, kServices, sound, fdwSound, &wait);
  }
  if (wait) Sleep(wait);
  return played;
}

}  // namespace

extern "C" {

BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound) { return Play(pszSound, fdwSound); }

// The name is an alias or a file (or, with SND_MEMORY, a wave in memory).
BOOL WINAPI sndPlaySoundA(LPCSTR pszSound, UINT fuSound) {
  return Play(pszSound, script::SndPlaySoundFlags(fuSound));
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }

BOOL WINAPI Beep(DWORD dwFreq, DWORD dwDuration) {
  if (dwFreq < 0x25 || dwFreq > 0x7FFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwDuration) Sleep(dwDuration);
  return TRUE;
}

}  // extern "C"
