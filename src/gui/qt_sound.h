// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include "document/sound.h"

class QAudioSink;
class QBuffer;
class QSoundEffect;

namespace quorvel {

// Sounds through the toolkit's multimedia module: a generated sine tone on the default audio
// output, and a WAV file looped for a given time. Without an audio device both stay silent.
class QtSound : public QObject, public Sound {
  public:
    explicit QtSound(QObject* parent = nullptr);
    ~QtSound() override;

    void Tone(int frequency, int ms) override;
    void PlayFile(const std::string& path, int ms) override;

  private:
    void StopTone();

    QAudioSink* sink_ = nullptr;
    QBuffer* toneData_ = nullptr;
    QSoundEffect* effect_ = nullptr;
};

}  // namespace quorvel
