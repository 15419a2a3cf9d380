// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/qt_sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <numbers>

namespace quorvel {

namespace {
// Plays a generated tone or a looped sound file without blocking the caller: playback starts at
// once and a single-shot timer ends it. Tone renders the whole wave into toneData_, which sink_
// reads while it plays, so StopTone takes both down together. The file player is separate from the
// tone and is reused from call to call.
constexpr int kSampleRate = 22050;

// 16-bit mono sine with 5 ms fades, so the tone starts and stops without a click.
QByteArray SineTone(int frequency, int ms) {
    const int samples = kSampleRate * ms / 1000;
    const int fade = kSampleRate / 200;
    QByteArray data(samples * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<int16_t*>(data.data());
    for (int i = 0; i < samples; ++i) {
        // The peak is 0.6 of full scale, about 19660. Halfway into the 110-sample fade, at i = 55,
        // the gain is 0.3.
        double gain = 0.6;
        if (i < fade) gain *= static_cast<double>(i) / fade;
        if (samples - i < fade) gain *= static_cast<double>(samples - i) / fade;
        const double t = static_cast<double>(i) / kSampleRate;
        out[i] =
            static_cast<int16_t>(32767.0 * gain * std::sin(2.0 * std::numbers::pi * frequency * t));
    }
    return data;
}
}  // namespace

QtSound::QtSound(QObject* parent) : QObject(parent) {}

QtSound::~QtSound() {
    StopTone();
}

void QtSound::StopTone() {
    if (sink_ != nullptr) {
        // The sink pulls its samples from toneData_, so it is stopped and deleted before the
        // buffer goes.
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }
    delete toneData_;
    toneData_ = nullptr;
}

void QtSound::Tone(int frequency, int ms) {
    // The old tone ends before the arguments are checked, so a call with zero ms just silences it.
    StopTone();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || frequency <= 0 || ms <= 0) return;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;
    toneData_ = new QBuffer(this);
    toneData_->setData(SineTone(frequency, ms));
    toneData_->open(QIODevice::ReadOnly);
    sink_ = new QAudioSink(device, format, this);
    sink_->start(toneData_);
    // The extra 200 ms leave time for samples still queued for the device: a 300 ms tone is torn
    // down after 500 ms.
    QTimer::singleShot(ms + 200, this, [this] { StopTone(); });
}

void QtSound::PlayFile(const std::string& path, int ms) {
    if (QMediaDevices::defaultAudioOutput().isNull() || path.empty() || ms <= 0) return;
    if (effect_ == nullptr) effect_ = new QSoundEffect(this);
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    // A file shorter than ms repeats until the timer stops it, and a longer one is cut off.
    effect_->setLoopCount(QSoundEffect::Infinite);
    effect_->play();
    QPointer<QSoundEffect> effect = effect_;
    QTimer::singleShot(ms, this, [effect] {
        if (effect) effect->stop();
    });
}

}  // namespace quorvel
