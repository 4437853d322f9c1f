// Fixtures of the speaker and cassette tests: a quiet speaker state and audio files.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/speaker.h"

// The speaker as at program start, with playing set and no player.
inline void ResetSpeakerForTest(Machine& m) {
    m.speaker.playing.store(false);
    m.speaker.player.reset();
    std::memset(m.speaker.toggleCounts, 0, sizeof m.speaker.toggleCounts);
    for (auto& buffer : m.speaker.levels)
        for (auto& level : buffer)
            level.store(0);
    for (auto& flag : m.speaker.ready)
        flag.store(0);
    m.speaker.nextComputed.store(0);
    m.speaker.nextPlayed.store(0);
    m.speaker.periodTime = 0;
    m.speaker.ahead = 0;
    m.speaker.period = SpkPeriodNominal;
    m.speaker.level = 0;
    m.speaker.filterStrength.store(1);
    std::memset(m.speaker.Filter, 0, sizeof m.speaker.Filter);
    m.speaker.underruns.store(0);
    SetSpeed(m, 1000);
    m.cpu.AccessAt = 0;
    m.speaker.playing.store(true);
}

// Checks that a toggle and a long slice leave no trace in the toggle record and the ring.
inline void ExpectSpeakerIgnoresActivity(Machine& m) {
    m.cpu.AccessAt = 100;
    Speak(m);
    m.cpu.AccessAt = 0;
    SpeakLoop(m, 100000);
    for (uint8_t slot : m.speaker.toggleCounts)
        ASSERT_EQ(slot, 0);
    EXPECT_EQ(m.speaker.periodTime, 0.0);
    EXPECT_EQ(m.speaker.ready[0].load(), 0);
}

// Alerts shown, as "title|text|button", once RecordAlert is installed; notices as
// "notice|text" once RecordNotice is.
inline std::vector<std::string> alerts;
inline void RecordAlert(const std::string& title, const std::string& text,
                        const std::string& button) {
    alerts.push_back(title + "|" + text + "|" + button);
}
inline void RecordNotice(const std::string& text) {
    alerts.push_back("notice|" + text);
}

// Writes an audio file with libsndfile from interleaved samples in the file's own scale
// (1 is the smallest positive integer sample; 8-bit unsigned files store it as 129).
inline bool WriteAudioFile(const std::string& path, int format, int rate, int channels,
                           const std::vector<double>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    sf_count_t written =
        sf_write_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return written == static_cast<sf_count_t>(samples.size());
}

struct AudioData {
    int rate = 0, channels = 0, format = 0;
    std::vector<short> samples;
};

// Reads a whole audio file as 16-bit samples; rate 0 when it cannot be read.
inline AudioData ReadAudioFile(const std::string& path) {
    AudioData data;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return data;
    data.rate = info.samplerate;
    data.channels = info.channels;
    data.format = info.format;
    data.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_read_short(file, data.samples.data(), static_cast<sf_count_t>(data.samples.size()));
    sf_close(file);
    return data;
}
