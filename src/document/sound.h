// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorvel {

// Sounds of the program (the alarm at the end of a series). Both calls return at once; the
// sound plays on its own.
class Sound {
  public:
    virtual ~Sound() = default;
    // A sine tone of the given frequency (Hz) and length (ms).
    virtual void Tone(int frequency, int ms) = 0;
    // A WAV file played in a loop for ms milliseconds, then stopped.
    virtual void PlayFile(const std::string& path, int ms) = 0;
};

// Where no sound can be played (the CLI, a document without a platform).
class SilentSound : public Sound {
  public:
    void Tone(int, int) override {}
    void PlayFile(const std::string&, int) override {}
};

}  // namespace quorvel
