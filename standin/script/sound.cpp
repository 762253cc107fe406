// Sounds on the program's clock: PlaySound finds the sound as the platform does and plays
// nothing, but a synchronous sound returns when it would have ended, and until then (a looped one
// until it is stopped) SND_NOSTOP finds the device busy.
#include "script.h"

#include <mmsystem.h>
#include <string.h>
#include <strings.h>

namespace script {
namespace {

constexpr size_t kMaxSoundFileBytes = 64u << 20;

DWORD Le32(const unsigned char *p) { return p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24; }

bool SystemAlias(LPCSTR name) {
  static const char *const kAliases[] = {".Default",        "SystemAsterisk", "SystemDefault", "SystemExclamation",
                                         "SystemExit",      "SystemHand",     "SystemQuestion", "SystemStart",
                                         "SystemWelcome",   "MailBeep",       "Maximize",       "Minimize",
                                         "Open",            "Close",          "RestoreUp",      "RestoreDown"};
  for (const char *alias : kAliases)
    if (strcasecmp(name, alias) == 0) return true;
  return false;
}

// Finds the sound `flags` names: its length in *length (system sounds have none here).
bool FindSound(const SoundServices &services, LPCSTR sound, DWORD flags, long long *length) {
  *length = 0;
  if ((flags & SND_ALIAS_ID) == SND_ALIAS_ID) {
    static const ULONG_PTR kIds[] = {SND_ALIAS_SYSTEMASTERISK, SND_ALIAS_SYSTEMQUESTION, SND_ALIAS_SYSTEMHAND,
                                     SND_ALIAS_SYSTEMEXIT,     SND_ALIAS_SYSTEMSTART,    SND_ALIAS_SYSTEMWELCOME,
                                     SND_ALIAS_SYSTEMEXCLAMATION, SND_ALIAS_SYSTEMDEFAULT};
    for (ULONG_PTR id : kIds)
      if (reinterpret_cast<ULONG_PTR>(sound) == id) return true;
    return false;
  }
  // Wave resources: a program's resource tables hold none.
  if ((flags & SND_RESOURCE) == SND_RESOURCE) return false;
  if (flags & SND_MEMORY)
    return WaveLength(reinterpret_cast<const unsigned char *>(sound), kMaxSoundFileBytes, length);
  if ((flags & SND_ALIAS) || !(flags & SND_FILENAME))
    if (SystemAlias(sound)) return true;
  if (flags & SND_ALIAS) return false;
  // Neither a known alias nor an alias by flag: the name is a file's.
  std::vector<unsigned char> file;
  return services.readFile(sound, &file) && WaveLength(file.data(), file.size(), length);
}

}  // namespace

bool WaveLength(const unsigned char *wave, size_t size, long long *microseconds) {
  if (!wave || size < 12 || memcmp(wave, "RIFF", 4) != 0 || memcmp(wave + 8, "WAVE", 4) != 0) return false;
  const unsigned long long riff = 8ull + Le32(wave + 4);
  if (riff < size) size = size_t(riff);
  DWORD byteRate = 0;
  unsigned long long dataBytes = 0;
  bool format = false, data = false;
  for (size_t at = 12; at + 8 <= size;) {
    const DWORD length = Le32(wave + at + 4);
    const unsigned char *body = wave + at + 8;
    const size_t available = size - at - 8;
    if (memcmp(wave + at, "fmt ", 4) == 0 && length >= 16 && available >= 16) {
      format = true;
      byteRate = Le32(body + 8);
    } else if (memcmp(wave + at, "data", 4) == 0) {
      data = true;
      dataBytes = length < available ? length : available;
    }
    const unsigned long long step = 8ull + ((length + 1ull) & ~1ull);  // chunks are padded to even sizes
    if (step > size - at) break;
    at += size_t(step);
  }
  if (!format || !data || !byteRate) return false;
  *microseconds = (long long)(dataBytes * 1000000ull / byteRate);
  return true;
}

BOOL PlaySoundTimed(SoundDevice &device, const SoundServices &services, LPCSTR sound, DWORD flags, DWORD *waitMs) {
  *waitMs = 0;
  if (!sound || (flags & SND_PURGE)) {  // stops what plays
    device.end = 0;
    device.loop = false;
    return TRUE;
  }
  if ((flags & SND_NOSTOP) && (device.loop || device.end > services.now())) return FALSE;
  // An asynchronous sound is looked for after the call has returned: the call succeeds whether
  // or not the sound is found.
  long long length = 0;
  if (!FindSound(services, sound, flags, &length)) {
    if (flags & SND_NODEFAULT) return (flags & SND_ASYNC) ? TRUE : FALSE;
    length = 0;  // the default sound instead, which has no length here
  }
  // A looped sound plays until it is stopped, whatever the caller's flags: it never waits.
  const bool loop = (flags & SND_LOOP) != 0;
  device.loop = loop;
  device.end = services.now() + length;
  if (!loop && !(flags & SND_ASYNC) && length > 0) *waitMs = DWORD((length + 999) / 1000);
  return TRUE;
}

DWORD SndPlaySoundFlags(UINT flags) {
  return flags & (SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_LOOP | SND_NOSTOP);
}

}  // namespace script
