// The speaker: square-wave tones through ALSA, the terminal bell, silence, or a WAV
// file that collects every tone (for tests).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/folder_entry.h"
#include "platform/byte_order.h"
#include "platform/machine_settings.h"
#include "platform/real/real_devices.h"

#if KARV_HAVE_ALSA
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#endif

namespace karv {
namespace {

constexpr unsigned kSampleRate = 44100;
constexpr int16_t kAmplitude = 8000;  // about a quarter of full scale: audible, not harsh
constexpr size_t kWavHeaderSize = 44;

// Square wave of hz for the given number of samples; hz <= 0 is a rest (silence).
std::vector<int16_t> SquareWave(int hz, size_t samples) {
  std::vector<int16_t> wave(samples, 0);
  if (hz <= 0) return wave;
  const double step = static_cast<double>(hz) / kSampleRate;
  double phase = 0;
  for (auto& s : wave) {
    s = phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    phase += step;
    phase -= std::floor(phase);
  }
  return wave;
}

// Samples for a tone, carrying the rounding remainder over so that a long sequence
// keeps its total length exact.
class SampleClock {
 public:
  size_t Next(int ticks) {
    if (ticks <= 0) return 0;
    elapsed_ += ticks;
    const auto total = static_cast<uint64_t>(std::llround(elapsed_ * kTickSeconds * kSampleRate));
    const size_t n = total - emitted_;
    emitted_ = total;
    return n;
  }

 private:
  uint64_t elapsed_ = 0;  // ticks
  uint64_t emitted_ = 0;  // samples
};

void SleepTicks(int ticks) {
  if (ticks > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ticks * kTickSeconds));
}

// The 44-byte header of a mono 16-bit PCM WAV file holding dataBytes of samples.
std::string WavHeader(uint32_t dataBytes) {
  std::string h;
  h += "RIFF";
  AppendLe(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  AppendLe(h, 16, 4);               // fmt chunk size
  AppendLe(h, 1, 2);                // PCM
  AppendLe(h, 1, 2);                // mono
  AppendLe(h, kSampleRate, 4);      // sample rate
  AppendLe(h, kSampleRate * 2, 4);  // byte rate
  AppendLe(h, 2, 2);                // block align
  AppendLe(h, 16, 2);               // bits per sample
  h += "data";
  AppendLe(h, dataBytes, 4);
  return h;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Appends tones to a WAV file, rewriting the header after each so that the file is
// valid whenever the program stops. An existing file of this exact format is
// continued (a program started after this one keeps adding to it); any other
// existing file is left alone and the tones are dropped.
class WavSink {
 public:
  explicit WavSink(std::string path) : path_(std::move(path)) {}

  void Append(const std::vector<int16_t>& samples) {
    if (broken_) return;
    // Never through a link out of the business folder.
    int fd = -1;
    if (OpenInFolder(path_, O_RDWR | O_CREAT | O_CLOEXEC, 0666, fd) != 0) return;
    broken_ = !AppendTo(fd, samples);
    close(fd);
  }

 private:
  bool AppendTo(int fd, const std::vector<int16_t>& samples) {
    uint32_t dataBytes = 0;
    if (!ReadDataSize(fd, &dataBytes)) return false;
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t s : samples) AppendLe(bytes, static_cast<uint16_t>(s), 2);
    if (lseek(fd, static_cast<off_t>(kWavHeaderSize + dataBytes), SEEK_SET) < 0) return false;
    if (!WriteAll(fd, bytes.data(), bytes.size())) return false;
    const std::string header = WavHeader(dataBytes + static_cast<uint32_t>(bytes.size()));
    if (lseek(fd, 0, SEEK_SET) < 0) return false;
    return WriteAll(fd, header.data(), header.size()) && fdatasync(fd) == 0;
  }

  // The data size of the file so far: 0 for an empty (new) file; false when the file
  // is not a WAV this sink wrote.
  static bool ReadDataSize(int fd, uint32_t* dataBytes) {
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size == 0) {
      *dataBytes = 0;
      return true;
    }
    if (size < static_cast<off_t>(kWavHeaderSize) || lseek(fd, 0, SEEK_SET) < 0) return false;
    char header[kWavHeaderSize];
    if (!ReadAll(fd, header, sizeof header)) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
      n |= static_cast<uint32_t>(static_cast<uint8_t>(header[40 + i])) << (8 * i);
    if (std::memcmp(header, WavHeader(n).data(), kWavHeaderSize) != 0) return false;
    if (static_cast<off_t>(kWavHeaderSize + n) > size) return false;
    *dataBytes = n;
    return true;
  }

  std::string path_;
  bool broken_ = false;
};

#if KARV_HAVE_ALSA
// ALSA prints its complaints to stderr, which would land on the full-screen display.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library, loaded when tones are first wanted rather than with the program:
// loading it costs every start (and every hand-over) a fifth of the way to the first
// frame, and a program whose sound is off or the bell never needs it. Null when it is
// not installed: the bell stands in then, as for a machine without a sound device.
struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) set_error_handler;
  decltype(&snd_pcm_open) open;
  decltype(&snd_pcm_nonblock) nonblock;
  decltype(&snd_pcm_set_params) set_params;
  decltype(&snd_pcm_writei) writei;
  decltype(&snd_pcm_recover) recover;
  decltype(&snd_pcm_drain) drain;
  decltype(&snd_pcm_prepare) prepare;
  decltype(&snd_pcm_close) close;
};

template <typename F>
bool Bind(void* library, const char* name, F* f) {
  *f = reinterpret_cast<F>(dlsym(library, name));
  return *f != nullptr;
}

const AlsaLibrary* Alsa() {
  static const AlsaLibrary* const alsa = []() -> const AlsaLibrary* {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static AlsaLibrary a{};
    if (Bind(library, "snd_lib_error_set_handler", &a.set_error_handler) &&
        Bind(library, "snd_pcm_open", &a.open) && Bind(library, "snd_pcm_nonblock", &a.nonblock) &&
        Bind(library, "snd_pcm_set_params", &a.set_params) &&
        Bind(library, "snd_pcm_writei", &a.writei) &&
        Bind(library, "snd_pcm_recover", &a.recover) && Bind(library, "snd_pcm_drain", &a.drain) &&
        Bind(library, "snd_pcm_prepare", &a.prepare) && Bind(library, "snd_pcm_close", &a.close))
      return &a;
    dlclose(library);
    return nullptr;
  }();
  return alsa;
}

// One playback stream, opened once and kept for the life of the program.
class AlsaOutput {
 public:
  AlsaOutput() : alsa_(Alsa()) {
    if (!alsa_) return;
    alsa_->set_error_handler(QuietAlsa);
    // Opened without blocking, so that a device another program holds cannot stall
    // start-up; played with blocking writes.
    if (alsa_->open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      pcm_ = nullptr;
      return;
    }
    if (alsa_->nonblock(pcm_, 0) < 0 ||
        alsa_->set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                          1, 50000) < 0) {
      Close();
    }
  }
  ~AlsaOutput() { Close(); }
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

  bool ok() const { return pcm_ != nullptr; }

  // Plays the samples and returns once they have sounded; false (and closed) when
  // the device stopped answering.
  bool Play(const std::vector<int16_t>& samples) {
    if (!pcm_) return false;
    size_t done = 0;
    while (done < samples.size()) {
      snd_pcm_sframes_t n = alsa_->writei(pcm_, samples.data() + done, samples.size() - done);
      if (n < 0) n = alsa_->recover(pcm_, static_cast<int>(n), 1);
      if (n < 0) {
        Close();
        return false;
      }
      done += static_cast<size_t>(n);
    }
    // Drain waits until the last sample has played; prepare readies the next tone.
    if (alsa_->drain(pcm_) < 0 || alsa_->prepare(pcm_) < 0) {
      Close();
      return false;
    }
    return true;
  }

 private:
  void Close() {
    if (pcm_) alsa_->close(pcm_);
    pcm_ = nullptr;
  }
  const AlsaLibrary* alsa_;
  snd_pcm_t* pcm_ = nullptr;
};
#endif

enum class SoundMode { Tones, Bell, Off, Wav };

class RealSpeaker : public Speaker {
 public:
  explicit RealSpeaker(std::function<void(int, int)> terminalBell)
      : bell_(std::move(terminalBell)) {
    const std::string s = MachineSetting("sound");
    if (s == "bell") {
      mode_ = SoundMode::Bell;
    } else if (s == "off") {
      mode_ = SoundMode::Off;
    } else if (s.rfind("wav:", 0) == 0) {
      mode_ = s.size() > 4 ? SoundMode::Wav : SoundMode::Off;
      wav_ = std::make_unique<WavSink>(s.substr(4));
    } else {
      mode_ = SoundMode::Tones;
#if KARV_HAVE_ALSA
      alsa_ = std::make_unique<AlsaOutput>();
      if (!alsa_->ok()) alsa_.reset();
#endif
      if (!alsa_) mode_ = SoundMode::Bell;
    }
  }

  void Tone(int hz, int ticks) override {
    if (ticks <= 0) return;
    switch (mode_) {
      case SoundMode::Off: return;
      case SoundMode::Wav: wav_->Append(SquareWave(hz, samples_.Next(ticks))); return;
      case SoundMode::Bell: RingForTone(hz, ticks); return;
      case SoundMode::Tones: PlayTone(hz, ticks); return;
    }
  }

  void Bell() override {
    if (mode_ != SoundMode::Off && bell_) bell_(0, 0);
  }

 private:
  // The bell stands in for the tone; the wait keeps a sequence's rhythm.
  void RingForTone(int hz, int ticks) {
    if (hz > 0 && bell_) bell_(hz, static_cast<int>(ticks * kTickSeconds * 1000 + 0.5));
    SleepTicks(ticks);
  }

  void PlayTone(int hz, int ticks) {
#if KARV_HAVE_ALSA
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(ticks * kTickSeconds);
    if (alsa_ && alsa_->Play(SquareWave(hz, samples_.Next(ticks)))) {
      // A device that takes samples faster than it plays them must not hurry the rhythm.
      std::this_thread::sleep_until(end);
      return;
    }
    alsa_.reset();
    mode_ = SoundMode::Bell;  // the device went away: the bell from now on
#endif
    RingForTone(hz, ticks);
  }

  std::function<void(int, int)> bell_;
  SoundMode mode_ = SoundMode::Tones;
  SampleClock samples_;
  std::unique_ptr<WavSink> wav_;
#if KARV_HAVE_ALSA
  std::unique_ptr<AlsaOutput> alsa_;
#else
  std::unique_ptr<int> alsa_;  // never set: no sound system in this build
#endif
};

}  // namespace

std::unique_ptr<Speaker> MakeSpeaker(std::function<void(int, int)> terminalBell) {
  return std::make_unique<RealSpeaker>(std::move(terminalBell));
}

}  // namespace karv
