/*
 * Checks cassette playback and recording against real audio files in a temporary directory. For
 * playback a test writes a file, opens it with OpenTape, moves the emulated clock and looks at the
 * level that ReadTape derives from the sign of the current sample. For recording it calls
 * SaveTape, then WriteTape once per buffer, then StopSaveTape, and reads the finished file back.
 * Trace lines are captured from standard output and alerts go to a recording handler, so failures
 * are compared by their text. Two playback tests fill in the tape state by hand instead of opening
 * a file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>
#include <string>
#include <vector>

#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/sound/tape.h"
#include "sound_fixtures.h"
#include "test_support.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class TapeTest : public MachineTest {
  protected:
    void SetUp() override {
        InstallCard(m, 4, nullptr); // without the Mockingboard: a recording is mono
        InitTape(m);
        alerts.clear();
        platform::SetAlertHandler(RecordAlert);
    }
    void TearDown() override {
        // Both calls do nothing harmful when no tape is in use. The alert handler goes last,
        // because ending a recording can itself raise an alert.
        ClearTape(m);
        StopSaveTape(m);
        platform::SetAlertHandler(nullptr);
    }

    // Opens the tape at cycle 0, its trace lines kept.
    int Open(const std::string& path) {
        m.clock.EmulatedCycles = 0;
        // Google Test allows one capture of standard output at a time, so Open must not be called
        // while a test has its own capture running.
        CaptureStdout();
        int result = OpenTape(m, path);
        trace = GetCapturedStdout();
        return result;
    }
    // Frames of one decoded buffer.
    double BufferFrames() {
        // The buffer size is in bytes, so it is divided by the bytes of one frame: sample size
        // times channels.
        return static_cast<double>(m.tape.MF.audio.buffer_size) /
               (platform::SampleSize(m.tape.MF.audio.format) * m.tape.MF.audio.channel_count);
    }
    // The $C060 level while frame `frame` of the file plays (the first buffer starts one
    // buffer length after the opening).
    int LevelAtFrame(double frame) {
        // The extra half aims at the middle of the frame, so rounding to whole cycles cannot slip
        // into a neighbour: at 44.1 kHz a frame lasts 1,020,484 / 44,100 = 23.1 cycles. Fe and the
        // buffer size must still be those of the open tape.
        m.clock.EmulatedCycles = static_cast<int64_t>((frame + 0.5 + BufferFrames()) *
                                                      NativeCyclesPerSecond / m.tape.Fe);
        return ReadTape(m);
    }

    // A 16-bit mono 44.1 kHz file of `frames` equal samples.
    std::string ConstantWav(const std::string& name, double sample, size_t frames) {
        std::string path = dir.File(name);
        EXPECT_TRUE(WriteAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                   std::vector<double>(frames, sample)));
        return path;
    }

    TempDir dir;
    std::string trace;
};

// Silence for the first 2048 frames, then the smallest positive sample up to frame 4096: whole
// decoded buffers in every format.
std::vector<double> SilenceThenPositive(double positive, double silence = 0) {
    std::vector<double> samples(4096, silence);
    for (size_t i = 2048; i < samples.size(); i++)
        samples[i] = positive;
    return samples;
}

TEST_F(TapeTest, EverySampleFormatReadsTheSignOfItsSamples) {
    struct Case {
        const char* name;
        int format;
        uint32_t decoded;
        double positive;
    };
    // The positive value is given in steps of the stored format: 1 is the smallest step of an
    // integer format, while the floating-point ones take a tiny fraction. The signed 8-bit case
    // needs AIFF, since 8-bit WAV samples are unsigned.
    for (Case c :
         {Case{"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, platform::AudioFloat, 1e-6},
          Case{"32-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32, platform::AudioInt, 1},
          Case{"16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, platform::AudioShort, 1},
          Case{"unsigned 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, platform::AudioUChar, 1},
          Case{"signed 8-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, platform::AudioChar, 1},
          // Stored formats outside the five decode to float.
          Case{"24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, platform::AudioFloat, 1},
          Case{"double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, platform::AudioFloat, 1e-9}}) {
        std::string path = dir.File(std::string(c.name) + ".snd");
        ASSERT_TRUE(WriteAudioFile(path, c.format, 44100, 1, SilenceThenPositive(c.positive)));
        ASSERT_EQ(Open(path), 0) << c.name << "\n" << trace;
        EXPECT_EQ(m.tape.MF.audio.format, c.decoded) << c.name;
        EXPECT_EQ(m.tape.MF.audio.channel_count, 1u);
        EXPECT_EQ(ReadTape(m), 0x00) << c.name << ": before the first buffer";
        EXPECT_EQ(LevelAtFrame(1000), 0x00) << c.name << ": silence";
        EXPECT_EQ(LevelAtFrame(2047), 0x00) << c.name;
        EXPECT_EQ(LevelAtFrame(2048), 0x80) << c.name << ": smallest positive sample";
        EXPECT_EQ(LevelAtFrame(4095), 0x80) << c.name;
        EXPECT_NE(trace.find("Fe=44100.000000\n"), std::string::npos) << trace;
        // 4096 / 44,100 is 0.0928798 seconds; the trace shows it cut, not rounded, to six
        // decimals.
        EXPECT_NE(trace.find("Durée=0.092879 secondes\n"), std::string::npos) << trace;
    }
}

TEST_F(TapeTest, UnsignedEightBitSilenceIs128) {
    std::string path = dir.File("u8.wav");
    // Written as signed values: -1 is stored as 127, 0 as 128.
    ASSERT_TRUE(WriteAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1,
                               SilenceThenPositive(0, -1)));
    ASSERT_EQ(Open(path), 0);
    EXPECT_EQ(LevelAtFrame(100), 0x00) << "127";
    // 128 is the midpoint of unsigned samples and counts as silence, so only values above it may
    // read high.
    EXPECT_EQ(LevelAtFrame(3000), 0x00) << "128";
}

TEST_F(TapeTest, ReadsGiveLowForOneBufferAfterTheOpening) {
    std::string path = ConstantWav("high.wav", 1000, 10000);
    ASSERT_EQ(Open(path), 0);
    auto buffer_cycles = static_cast<int64_t>(BufferFrames() * NativeCyclesPerSecond / 44100);
    // The file is high from its first sample, so the change can only come from the starting delay.
    // Two cycles either side absorb the truncation of buffer_cycles and stay well inside one
    // frame.
    m.clock.EmulatedCycles = buffer_cycles - 2;
    EXPECT_EQ(ReadTape(m), 0x00);
    m.clock.EmulatedCycles = buffer_cycles + 2;
    EXPECT_EQ(ReadTape(m), 0x80);
}

TEST_F(TapeTest, StereoFilesPlayTheirFirstChannel) {
    std::vector<double> left_high, right_high;
    // Frames are interleaved, left sample first. The two channels have opposite signs, so a mix or
    // the wrong channel would give a different level.
    for (int i = 0; i < 4096; i++) {
        left_high.insert(left_high.end(), {100, -100});
        right_high.insert(right_high.end(), {-100, 100});
    }
    struct Case {
        const char* name;
        std::vector<double>* samples;
        int level;
    };
    for (Case c : {Case{"left", &left_high, 0x80}, Case{"right", &right_high, 0x00}}) {
        std::string path = dir.File(std::string(c.name) + ".wav");
        ASSERT_TRUE(WriteAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, *c.samples));
        ASSERT_EQ(Open(path), 0);
        EXPECT_EQ(m.tape.MF.audio.channel_count, 2u);
        for (double frame : {0.0, 700.0, 4095.0})
            EXPECT_EQ(LevelAtFrame(frame), c.level) << c.name;
    }
}

TEST_F(TapeTest, LowerFrameRateSpreadsEachFrameOverMoreCycles) {
    std::vector<double> samples(4000);
    // Blocks of ten frames alternate, starting low: 0 to 9 low, 10 to 19 high, 20 to 29 low.
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (i / 10) % 2 ? 1000 : -1000;
    std::string path = dir.File("slow.wav");
    ASSERT_TRUE(WriteAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, samples));
    ASSERT_EQ(Open(path), 0);
    EXPECT_EQ(m.tape.Fe, 22050.0f);
    EXPECT_NE(trace.find("Fe=22050.000000\n"), std::string::npos);
    // Frames 10-19 are high: at 22.05 kHz they last 463 cycles of the ][+'s 1,020,484 a second.
    int64_t start = static_cast<int64_t>((10 + BufferFrames()) * NativeCyclesPerSecond / 22050);
    // A frame lasts 1,020,484 / 22,050 = 46.3 cycles. Ten cycles before the start is still frame
    // 9; 450 cycles after it is 9.7 frames on, in frame 19, and 480 is 10.4 frames on, in frame
    // 20, which is low again.
    m.clock.EmulatedCycles = start - 10;
    EXPECT_EQ(ReadTape(m), 0x00);
    m.clock.EmulatedCycles = start + 10;
    EXPECT_EQ(ReadTape(m), 0x80);
    m.clock.EmulatedCycles = start + 450;
    EXPECT_EQ(ReadTape(m), 0x80);
    m.clock.EmulatedCycles = start + 480;
    EXPECT_EQ(ReadTape(m), 0x00);
}

TEST_F(TapeTest, EndOfTheTapeClosesItAndReadsLow) {
    std::string path = ConstantWav("short.wav", 500, 4096);
    ASSERT_EQ(Open(path), 0);
    EXPECT_TRUE(m.tape.TapeLec.load());
    EXPECT_EQ(LevelAtFrame(4095), 0x80);
    CaptureStdout();
    // Frame 4095 is the last one, so this read is the one that runs out of data: it traces the
    // end, closes the file and returns low, all in one call.
    EXPECT_EQ(LevelAtFrame(4096), 0x00);
    EXPECT_EQ(GetCapturedStdout(), "FINI\n");
    EXPECT_FALSE(m.tape.TapeLec.load());
    EXPECT_EQ(m.tape.bmfIN, nullptr);
    // A read after the end must stay low and not touch the closed file.
    m.clock.EmulatedCycles = m.clock.EmulatedCycles + 1000;
    EXPECT_EQ(ReadTape(m), 0x00);
}

TEST_F(TapeTest, FileWithoutAudioClosesThePreviousTape) {
    std::string good = ConstantWav("good.wav", 500, 3000);
    ASSERT_EQ(Open(good), 0);
    std::string text = dir.File("notes.txt");
    WriteFileBytes(text, std::vector<uint8_t>(5000, 'a'));
    // The previous tape is closed before the new file is known to be usable, so a failed opening
    // leaves no tape at all instead of the old one.
    EXPECT_EQ(Open(text), 1);
    EXPECT_NE(trace.find("Clear\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Non trouvé\n"), std::string::npos) << trace;
    EXPECT_FALSE(m.tape.TapeLec.load());
    EXPECT_EQ(m.tape.bmfIN, nullptr);
    EXPECT_EQ(ReadTape(m), 0x00);
}

TEST_F(TapeTest, TracesTheFormatsOfAnEncodedTape) {
    std::string path = dir.File("tape.flac");
    ASSERT_TRUE(WriteAudioFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1,
                               std::vector<double>(4800, 300)));
    ASSERT_EQ(Open(path), 0);
    EXPECT_NE(trace.find("mf : Type =10\nmf : Encoded Audio\nmf : Frame_rate    =48000.000000\n"
                         "mf : Channel count =1\nmf : Format        =0x24\n"),
              std::string::npos)
        << trace;
    // Only the presence of the line is checked, as the rate depends on how well the encoder
    // compresses.
    EXPECT_NE(trace.find("mf : Bit rate ="), std::string::npos);
    EXPECT_NE(trace.find("MF : Type =1\nMF : Raw Audio\nMF : Frame_rate    =48000.000000\n"
                         "MF : Channel count =1\nMF : Format        =0x24\nMF : Byte_order    =2\n"
                         "MF : Buffer_size   =4096\n"),
              std::string::npos)
        << trace;
    // 4800 frames / 48,000 a second = 0.1 second.
    EXPECT_NE(trace.find("Durée=0.100000 secondes\n"), std::string::npos) << trace;
    EXPECT_EQ(LevelAtFrame(100), 0x80);
}

// A decoded buffer of 8192 16-bit frames, all positive, set up by hand.
void PlayLongBuffer(Machine& m, uint32_t format) {
    m.tape.MF = platform::MediaFormat{};
    m.tape.MF.audio.format = format;
    m.tape.MF.audio.channel_count = 1;
    m.tape.MF.audio.buffer_size = 8192 * 2;
    m.tape.TapeBufIN = std::make_unique<uint8_t[]>(m.tape.MF.audio.buffer_size);
    // make_unique clears the buffer, so setting the low byte of each little-endian sample to 100
    // makes every sample 100.
    for (size_t i = 0; i < m.tape.MF.audio.buffer_size; i += 2)
        m.tape.TapeBufIN[i] = 100;
    m.tape.Fe = static_cast<float>(NativeCyclesPerSecond); // one frame per cycle
    // The limit is in frames: 16,384 bytes / 2. The tests keep the clock below it, so no further
    // buffer has to be decoded from a file that was never opened.
    m.tape.TapeMax = 8192;
    m.tape.TapePos = 0;
    m.tape.TapeCycles = m.clock.EmulatedCycles = 0;
    m.tape.TapeLec.store(true);
}

TEST_F(TapeTest, PositionsFrom4096OnInALongBufferReadLow) {
    PlayLongBuffer(m, platform::AudioShort);
    struct Case {
        int64_t frame;
        int level;
    };
    // All samples are equal, so only the position can explain the change: 4095 is the last one
    // that is looked up, and from 4096 on the level is low even though the buffer holds data.
    for (Case c : {Case{0, 0x80}, Case{4095, 0x80}, Case{4096, 0x00}, Case{8000, 0x00}}) {
        m.clock.EmulatedCycles = c.frame;
        EXPECT_EQ(ReadTape(m), c.level) << "frame " << c.frame;
    }
    // The flag was raised by hand with no file behind it, so it is lowered by hand before
    // TearDown.
    m.tape.TapeLec.store(false);
}

TEST_F(TapeTest, UnknownSampleFormatReadsLow) {
    // 0x8 is none of the sample formats that ReadTape handles. The read gives low but must not end
    // the tape.
    PlayLongBuffer(m, 0x8);
    m.clock.EmulatedCycles = 10;
    EXPECT_EQ(ReadTape(m), 0x00);
    EXPECT_TRUE(m.tape.TapeLec.load());
    m.tape.TapeLec.store(false);
}

// Recording.

std::vector<float> Ramp(float from, float step) {
    std::vector<float> samples(SpkSamples);
    for (int i = 0; i < SpkSamples; i++)
        samples[i] = from + step * i;
    return samples;
}

TEST_F(TapeTest, RecordingWritesSixteenBitMonoWavTruncatingTowardZero) {
    std::string path = dir.File("rec.wav");
    CaptureStdout();
    ASSERT_EQ(SaveTape(m, path), 0);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("Trouvé WAV <wav>\n"), std::string::npos) << out;
    EXPECT_NE(out.find("T=0 ( No error)\n"), std::string::npos) << out;
    EXPECT_NE(
        out.find(
            "found encoder <Signed 16 bit PCM> raw-audio (2)\nTrouvé RAW <Signed 16 bit PCM>\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("mfeOUT = : Format        =0x2\n"), std::string::npos) << out;
    EXPECT_TRUE(m.tape.TapeEcr.load());
    // The ramp runs from -0.3 to about 0.21 and crosses zero near sample 600, so both signs are
    // covered.
    std::vector<float> first(SpkSamples, 0.25f), second = Ramp(-0.3f, 0.0005f);
    WriteTape(m, first.data());
    WriteTape(m, second.data());
    EXPECT_EQ(StopSaveTape(m), 0);
    EXPECT_FALSE(m.tape.TapeEcr.load());
    AudioData data = ReadAudioFile(path);
    EXPECT_EQ(data.rate, 44100);
    EXPECT_EQ(data.channels, 1);
    EXPECT_EQ(data.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(data.samples.size(), 2u * SpkSamples);
    EXPECT_EQ(data.samples[0], 8191) << "0.25 x 32767 = 8191.75";
    // Negative values show the direction of the rounding: -0.3 x 32767 = -9830.1 must become
    // -9830, where rounding down would give -9831.
    for (int i = 0; i < SpkSamples; i++)
        ASSERT_EQ(data.samples[SpkSamples + i], static_cast<short>(second[i] * 32767)) << i;
    EXPECT_TRUE(alerts.empty());
}

TEST_F(TapeTest, RecordingWithoutSamplesGivesAnEmptyCompleteWav) {
    std::string path = dir.File("empty.wav");
    // The old content is much longer than an empty WAV, so leftovers of it would show up as
    // samples when the file is read back.
    WriteFileBytes(path, std::vector<uint8_t>(100000, 1)); // replaced
    CaptureStdout();
    ASSERT_EQ(SaveTape(m, path), 0);
    EXPECT_EQ(StopSaveTape(m), 0);
    GetCapturedStdout();
    AudioData data = ReadAudioFile(path);
    EXPECT_EQ(data.rate, 44100);
    EXPECT_TRUE(data.samples.empty());
}

TEST_F(TapeTest, WavThatCannotBeCreatedOrWrittenIsReported) {
    std::string missing = dir.File("no/such/dir/rec.wav");
    CaptureStdout();
    EXPECT_EQ(SaveTape(m, missing), 1);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("T=2 ( No such file or directory)\n"), std::string::npos) << out;
    EXPECT_FALSE(m.tape.TapeEcr.load());
    ASSERT_EQ(alerts.size(), 1u);
    // The recorded alert joins title, text and button with bars. The text carries both the step
    // that failed and the system's message for it.
    EXPECT_EQ(alerts[0], "Save Tape|I can't write the tape file " + missing +
                             " (cannot create a temporary file: No such file or directory) !|OK");

    alerts.clear();
    std::string old = dir.File("old.wav");
    WriteFileBytes(old, {1, 2, 3});
    {
        // The full disk lasts only for this block, so the checks after it and the cleanup can use
        // files normally.
        FullDisk full; // no room for the header
        CaptureStdout();
        EXPECT_EQ(SaveTape(m, old), 1);
        out = GetCapturedStdout();
    }
    EXPECT_NE(out.find("cassette recording: the header could not be written\n"), std::string::npos)
        << out;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("No space left on device"), std::string::npos) << alerts[0];
    EXPECT_FALSE(m.tape.TapeEcr.load());
    // The recording goes to a temporary file first, so a failure at the header must leave the
    // existing file byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(old), std::vector<uint8_t>({1, 2, 3})) << "the old file stays";
}

TEST_F(TapeTest, WavThatFillsUpIsReportedWhenItEnds) {
    std::string path = dir.File("big.wav");
    // Files of this process may not grow beyond 20000 bytes for a while.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again without privileges.
    limited.rlim_cur = 20000;
    // Going over the limit normally kills the process with this signal; when it is ignored, the
    // write fails with the error "File too large" instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    CaptureStdout();
    // Results are kept in variables and checked only after the limit and the signal are restored.
    // An assertion returning early in between would leave the later tests under the limit.
    int started = SaveTape(m, path);
    std::vector<float> samples(SpkSamples, 0.1f);
    // A buffer is 1024 samples x 2 bytes = 2048 bytes, so ten of them (20,480) pass the limit and
    // the remaining ones meet a recording that has already failed.
    for (int i = 0; i < 20; i++)
        WriteTape(m, samples.data());
    int stopped = StopSaveTape(m);
    std::string out = GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(started, 0);
    // WriteTape does not raise an alert; the failure is remembered, and StopSaveTape returns it
    // and raises the single alert.
    EXPECT_EQ(stopped, 1);
    size_t first = out.find("cassette recording: samples could not be written\n");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("cassette recording: samples could not be written\n", first + 1),
              std::string::npos)
        << "traced once";
    ASSERT_EQ(alerts.size(), 1u) << out;
    EXPECT_EQ(alerts[0], "Save Tape|I can't write the tape file " + path +
                             " (cannot write the temporary file: File too large) !|OK");
}

// With a card that has a sound of its own the recording is stereo: the frames given, or the mono
// ones on both sides.
TEST_F(TapeTest, RecordingIsStereoWithASoundCard) {
    // The card has to be in place before SaveTape, because the WAV header written there fixes the
    // number of channels.
    InstallCard(m, 4, FindCardKind("Mockingboard")->make());
    std::string path = dir.File("stereo.wav");
    CaptureStdout();
    ASSERT_EQ(SaveTape(m, path), 0);
    GetCapturedStdout();
    std::vector<float> mono = Ramp(-0.3f, 0.0005f), stereo(2 * SpkSamples);
    // The left side differs from the mono samples, which shows that the stereo frames are used
    // when they are given.
    for (int i = 0; i < SpkSamples; i++)
        stereo[2 * i] = 0.5f, stereo[2 * i + 1] = mono[i];
    WriteTape(m, mono.data(), stereo.data());
    WriteTape(m, mono.data());
    EXPECT_EQ(StopSaveTape(m), 0);
    AudioData data = ReadAudioFile(path);
    EXPECT_EQ(data.channels, 2);
    ASSERT_EQ(data.samples.size(), 4u * SpkSamples);
    for (int i = 0; i < SpkSamples; i++) {
        auto expected = static_cast<short>(mono[i] * 32767);
        // 0.5 x 32767 = 16383.5, cut to 16383.
        ASSERT_EQ(data.samples[2 * i], 16383) << i;
        ASSERT_EQ(data.samples[2 * i + 1], expected) << i;
        // The second buffer starts after 2 x SpkSamples values. It was written without stereo
        // frames, so both sides hold the mono sample.
        ASSERT_EQ(data.samples[2 * SpkSamples + 2 * i], expected) << i;
        ASSERT_EQ(data.samples[2 * SpkSamples + 2 * i + 1], expected) << i;
    }
}

TEST_F(TapeTest, RecordingAgainEndsTheRunningRecording) {
    std::string first = dir.File("first.wav"), second = dir.File("second.wav");
    std::vector<float> samples(SpkSamples, 0.1f);
    CaptureStdout();
    ASSERT_EQ(SaveTape(m, first), 0);
    WriteTape(m, samples.data());
    // Starting the second recording must finish the first as a complete file. One buffer goes to
    // the first and two to the second, so the lengths show where each buffer went.
    ASSERT_EQ(SaveTape(m, second), 0);
    WriteTape(m, samples.data());
    WriteTape(m, samples.data());
    StopSaveTape(m);
    GetCapturedStdout();
    EXPECT_EQ(ReadAudioFile(first).samples.size(), 1u * SpkSamples);
    EXPECT_EQ(ReadAudioFile(second).samples.size(), 2u * SpkSamples);
}

TEST_F(TapeTest, WritesOutsideARecordingAreIgnored) {
    std::vector<float> samples(SpkSamples, 0.1f);
    WriteTape(m, samples.data()); // no recording: nothing to write into
    EXPECT_FALSE(m.tape.TapeEcr.load());
    // Stopping with no recording counts as success, and TearDown relies on being able to do so
    // after every test.
    EXPECT_EQ(StopSaveTape(m), 0);
}

} // namespace
