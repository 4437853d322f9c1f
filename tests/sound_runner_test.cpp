// The runner's sound and cassette options, end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine/processor_thread.h"
#include "sound_fixtures.h"
#include "test_support.h"

namespace {

// The disk accelerator is off: at power-on the firmware spins the empty drive, and the time the
// accelerator takes off would shorten the sound against emulated time.
std::vector<std::string> BasicPrompt(const std::string& rom_dir) {
    return {"--rom-dir", rom_dir,   "--unthrottled", "--no-turbo", "--run",
            "1",         "--reset", "--run",         "0.5"};
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The speaker's samples in a recording: with the Mockingboard in (the default layout) it is
// stereo, and the card silent, both sides hold the speaker's sound.
std::vector<short> SpeakerSamples(const AudioData& data) {
    EXPECT_EQ(data.channels, 2);
    std::vector<short> left;
    size_t differ = 0;
    for (size_t i = 0; i + 1 < data.samples.size(); i += 2) {
        left.push_back(data.samples[i]);
        differ += data.samples[i] != data.samples[i + 1];
    }
    EXPECT_EQ(differ, 0u) << "the silent card adds nothing";
    return left;
}

// Stretches of sign changes less than 200 samples apart, of ten half periods at least.
struct Tone {
    size_t start = 0, end = 0;
    int half_periods = 0;
    double Frequency() const { return half_periods / 2.0 / ((end - start) / 44100.0); }
};
std::vector<Tone> FindTones(const std::vector<short>& samples) {
    std::vector<Tone> tones;
    for (size_t i = 1; i < samples.size(); i++) {
        if ((samples[i - 1] > 0) == (samples[i] > 0)) continue;
        if (tones.empty() || i - tones.back().end > 200)
            tones.push_back({i, i, 0});
        else
            tones.back().half_periods++, tones.back().end = i;
    }
    std::erase_if(tones, [](const Tone& tone) { return tone.half_periods < 10; });
    return tones;
}

TEST(SoundRunner, BellRecordsAToneOfAboutOneKilohertz) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    std::string dir = rom.substr(0, rom.rfind('/'));
    TempDir temp;
    std::string wav = temp.File("bell.wav");
    RunResult run = RunRunner(Concat(
        {"--record", wav},
        Concat(BasicPrompt(dir), {"--run", "0.2", "--type", "PRINT CHR$(7)\\r", "--run", "0.5"})));
    ASSERT_EQ(run.status, 0) << run.err;
    AudioData data = ReadAudioFile(wav);
    ASSERT_EQ(data.rate, 44100);
    std::vector<short> samples = SpeakerSamples(data);
    std::vector<Tone> tones = FindTones(samples);
    // The power-on beep, the reset beep and the bell.
    ASSERT_EQ(tones.size(), 3u);
    const Tone& bell = tones.back();
    EXPECT_GT(bell.start, 1.7 * 44100) << "after the command";
    EXPECT_NEAR(bell.Frequency(), 1000, 100);
    EXPECT_NEAR((bell.end - bell.start) / 44100.0, 0.1, 0.02) << "a tenth of a second";
    EXPECT_EQ(samples.size() % 1024, 0u);
    EXPECT_NEAR(samples.size() / 44100.0, 2.2, 0.05) << "the recording follows emulated time";
}

// The bell's loop takes 1092 cycles a period, as on the hardware: at the ][+'s own clock of
// 1,020,484 cycles a second (the default speed) it plays the real machine's 935 Hz, for a tenth
// of a second.
TEST(SoundRunner, BellSoundsAtTheRealMachinesPitch) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    TempDir temp;
    std::string wav = temp.File("bell.wav");
    RunResult run = RunRunner(
        Concat({"--record", wav}, Concat(BasicPrompt(rom.substr(0, rom.rfind('/'))),
                                         {"--type", "PRINT CHR$(7)\\r", "--run", "0.3"})));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Tone> tones = FindTones(SpeakerSamples(ReadAudioFile(wav)));
    ASSERT_EQ(tones.size(), 3u);
    const Tone& bell = tones.back();
    EXPECT_NEAR(bell.Frequency(), 935, 3);
    EXPECT_NEAR((bell.end - bell.start) / 44100.0, 0.1, 0.01);
}

// The emulated seconds at the cycle count of each --regs line.
std::vector<double> RegsSeconds(const std::string& out) {
    std::vector<double> seconds;
    for (size_t at = out.find("cycles="); at != std::string::npos; at = out.find("cycles=", at + 1))
        seconds.push_back(std::stod(out.substr(at + 7)) / NativeCyclesPerSecond);
    return seconds;
}

// A DOS boot runs unpaced while the drive turns (the disk accelerator, on by default): the
// recording still holds every emulated second, each with its sound where it was made. (The
// stretches run unpaced were left out: 20 s of a boot gave 8.9 s of sound.)
TEST(SoundRunner, RecordingOfADiskBootHoldsEveryEmulatedSecond) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    REQUIRE_TEST_DATA(master, "apple2/dos33-master.dsk");
    TempDir temp;
    std::string wav = temp.File("boot.wav"), disk = temp.File("master.dsk");
    WriteFileBytes(disk, ReadFileBytes(master));
    // 12 s: the boot is over (the drive has stopped) and BASIC waits for a line.
    RunResult run = RunRunner({"--rom-dir", rom.substr(0, rom.rfind('/')), "--unthrottled",
                               "--disk1", disk, "--record", wav, "--run", "12", "--regs", "--type",
                               "PRINT CHR$(7)\\r", "--run", "1", "--regs"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<double> at = RegsSeconds(run.out);
    ASSERT_EQ(at.size(), 2u) << run.out;
    std::vector<short> samples = SpeakerSamples(ReadAudioFile(wav));
    // All of it but the period under way at the end, shorter than a buffer of 1024 frames.
    double seconds = samples.size() / 44100.0;
    EXPECT_LE(seconds, at[1]);
    EXPECT_GT(seconds, at[1] - 1024 / 44100.0);
    // The power-on beep, then the bell, where it was typed.
    std::vector<Tone> tones = FindTones(samples);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_LT(tones[0].start / 44100.0, 0.5);
    EXPECT_GT(tones[1].start / 44100.0, at[0]);
    EXPECT_LT(tones[1].start / 44100.0, at[0] + 0.2);
}

TEST(SoundRunner, RecordingsAreRepeatableAndTheSpeakerCanBeCut) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    std::string dir = rom.substr(0, rom.rfind('/'));
    TempDir temp;
    std::vector<std::string> script =
        Concat(BasicPrompt(dir), {"--type", "PRINT CHR$(7)\\r", "--run", "0.3"});
    for (const char* filter : {"0", "3"}) {
        std::string a = temp.File("a.wav"), b = temp.File("b.wav");
        ASSERT_EQ(RunRunner(Concat({"--filter", filter, "--record", a}, script)).status, 0);
        ASSERT_EQ(RunRunner(Concat({"--filter", filter, "--record", b}, script)).status, 0);
        EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b)) << "filter " << filter;
        EXPECT_EQ(FindTones(SpeakerSamples(ReadAudioFile(a))).size(), 3u) << "filter " << filter;
    }
    std::string quiet = temp.File("quiet.wav");
    ASSERT_EQ(RunRunner(Concat({"--no-speaker", "--record", quiet}, script)).status, 0);
    std::vector<short> samples = SpeakerSamples(ReadAudioFile(quiet));
    ASSERT_FALSE(samples.empty());
    // After the first buffer, which starts from an empty filter history, the level is constant.
    ASSERT_GT(samples.size(), 1024u);
    for (size_t i = 1024; i < samples.size(); i++)
        ASSERT_EQ(samples[i], -8191) << i;
}

TEST(SoundRunner, BasicProgramSavedToTapeLoadsBack) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    std::string dir = rom.substr(0, rom.rfind('/'));
    TempDir temp;
    std::string wav = temp.File("program.wav");
    RunResult save = RunRunner(
        Concat({"--tape-out", "--no-speaker", "--record", wav},
               Concat(BasicPrompt(dir),
                      {"--type", "10 PRINT \"TAPE\";42\\r20 GOTO 10\\rSAVE\\r", "--run", "25"})));
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_NE(save.trace.find("Trouvé WAV <wav>\n"), std::string::npos);

    // The recording, and a copy of it in a compressed container.
    std::string flac = temp.File("program.flac");
    std::vector<short> recorded = SpeakerSamples(ReadAudioFile(wav));
    ASSERT_TRUE(WriteAudioFile(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1,
                               std::vector<double>(recorded.begin(), recorded.end())));
    for (const std::string& tape : {wav, flac}) {
        RunResult load = RunRunner(
            Concat(BasicPrompt(dir), {"--tape", tape, "--type", "LOAD\\r", "--run", "25", "--type",
                                      "LIST\\r", "--run", "0.5", "--screen-text"}));
        ASSERT_EQ(load.status, 0) << load.err;
        EXPECT_NE(load.trace.find("Fe=44100.000000\n"), std::string::npos) << load.err;
        EXPECT_NE(load.out.find("\n10  PRINT \"TAPE\";42\n20  GOTO 10\n"), std::string::npos)
            << tape << "\n"
            << load.out;
        EXPECT_EQ(load.err.find("ERR"), std::string::npos) << load.err;
    }
}

TEST(SoundRunner, BadValuesAndFilesAreRefused) {
    TempDir temp;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    std::string text = temp.File("notes.txt");
    WriteFileBytes(text, std::vector<uint8_t>(3000, 'x'));
    std::string missing_dir = temp.File("none/out.wav");
    for (const Case& c : std::vector<Case>{
             {{"--filter", "4"}, 2, "--filter"},
             {{"--filter", "x"}, 2, "--filter"},
             {{"--tape", temp.File("absent.wav")}, 2, "--tape"},
             {{"--tape", text}, 1, "no audio to play"},
             {{"--record", missing_dir, "--run", "0.1"}, 1, "I can't write the tape file"},
         }) {
        RunResult run = RunRunner(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << "\n" << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args[0] << "\n" << run.err;
    }
}

TEST(SoundRunner, RecordingIsClosedWhenAnActionFails) {
    TempDir temp;
    std::string wav = temp.File("partial.wav"), text = temp.File("notes.txt");
    WriteFileBytes(text, std::vector<uint8_t>(3000, 'x'));
    // A firmware of zeros: a machine that leaves the speaker alone.
    WriteFileBytes(temp.File("Apple2.rom"), std::vector<uint8_t>(16384, 0));
    RunResult run = RunRunner(
        {"--rom-dir", temp.path(), "--record", wav, "--run", "0.5", "--tape", text, "--run", "1"});
    EXPECT_EQ(run.status, 1) << run.err;
    AudioData data = ReadAudioFile(wav);
    EXPECT_EQ(data.rate, 44100);
    EXPECT_NEAR(data.samples.size() / 2 / 44100.0, 0.5, 0.03) << "complete up to the failure";
}

} // namespace
