// Sessions frozen by the builds that kept the Disk II's state in chunks of their own (the disk
// drives, and what the drives saw of their image files), always at slot 6: they restore into the
// Disk II card of slot 6.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "disk_controller.h"
#include "session_fixtures.h"

namespace {

using namespace session_test;

// tests/data/two-drives-before-cards-state.frz was frozen by the runner of that build, on its
// built-in firmware:
//   tarvelin-run --rom-dir EMPTY --memory-image MEM --pc 0300
//       --disk1 /tmp/tarvelin-fixture/one.d13 --disk2 /tmp/tarvelin-fixture/two.d13
//       --run 0.2 --freeze FILE
// MEM holding at $0300 LDA $C0E3, LDA $C0E2 (drive 1's head to half track 1), LDA $C0EB (drive 2
// selected), LDA $C0E9 (its motor on), JMP $030C. The images were Pattern(1) and Pattern(2)
// below, modified at the times of kModified.
const std::string kFrozenDir = "/tmp/tarvelin-fixture/";
const char* const kNames[] = {"one.d13", "two.d13"};
const timespec kModified[] = {{1700000000, 123456789}, {1700000001, 500000000}};

Bytes Pattern(int seed) {
    Bytes bytes(D13ImageBytes);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    return bytes;
}

// The session with a path of its drive records replaced (its length, which counts the NUL, and
// the chunk's length with it), the CRCs computed again.
void ReplacePath(Bytes& file, const std::string& from, const std::string& to) {
    std::vector<size_t> starts = ChunkStarts(file);
    auto found = std::search(file.begin(), file.end(), from.begin(), from.end());
    ASSERT_NE(found, file.end()) << from;
    size_t at = static_cast<size_t>(found - file.begin());
    size_t chunk = *std::prev(std::upper_bound(starts.begin(), starts.end(), at));
    ASSERT_EQ(file[chunk], 2) << "in the disk chunk";
    ASSERT_EQ(Get32(file, at - 4), from.size() + 1);
    Put32(file, at - 4, static_cast<uint32_t>(to.size() + 1));
    Put32(file, chunk + 2, static_cast<uint32_t>(Get32(file, chunk + 2) + to.size() - from.size()));
    file.erase(found, found + static_cast<std::ptrdiff_t>(from.size()));
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), to.begin(), to.end());
}

class EarlierBuildSessionTest : public MachineTest {
  protected:
    // The images where the test has them, as the session saw them (or drive 2's changed since),
    // and the session naming them.
    std::string Prepare(bool secondChanged) {
        Bytes file = ReadFileBytes(std::string(TARVELIN_SOURCE_DIR) +
                                   "/tests/data/two-drives-before-cards-state.frz");
        for (int i = 0; i < 2; i++) {
            paths[i] = dir.File(kNames[i]);
            Bytes image = Pattern(i + 1);
            if (i == 1 && secondChanged) image[5000] ^= 0x40;
            WriteFileBytes(paths[i], image);
            const timespec times[] = {kModified[i], kModified[i]};
            EXPECT_EQ(::utimensat(AT_FDCWD, paths[i].c_str(), times, 0), 0);
            ReplacePath(file, kFrozenDir + kNames[i], paths[i]);
        }
        SealChunks(file);
        std::string session = dir.File("earlier.frz");
        WriteFileBytes(session, file);
        return session;
    }

    TempDir dir;
    std::string paths[2];
};

TEST_F(EarlierBuildSessionTest, BothDrivesRestoreIntoTheDiskIIOfSlotSix) {
    const struct {
        const char* name;
        bool secondChanged;
    } cases[] = {{"files as frozen", false}, {"drive 2's file changed since", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string session = Prepare(c.secondChanged);
        InitDisk(Disk6(m));
        std::vector<std::string> alerts;
        Captured([&] { alerts = RecordAlerts([&] { EXPECT_EQ(RestoreSession(m, session), 0); }); });
        EXPECT_EQ(m.cpu.PC, 0x030C) << "the program's loop";
        DiskII& disk = Disk6(m);
        EXPECT_EQ(disk.selectedNumber, 1);
        EXPECT_EQ(disk.selected, &disk.Drive2);
        EXPECT_EQ(disk.Drive1.HalfTrack.load(), 1);
        EXPECT_EQ(disk.Drive2.MotorOn.load(), 1);
        for (SDrive* drive : {&disk.Drive1, &disk.Drive2}) {
            int i = drive->Number - 1;
            SCOPED_TRACE(drive->Number);
            EXPECT_EQ(drive->Playlist, std::vector<std::string>{paths[i]});
            ASSERT_TRUE(drive->HasDisk()) << "a D13 image comes again from its file";
            EXPECT_EQ(drive->ImageKind, D13Image);
            // What the session recorded of the file tells whether it is still the image's.
            bool changed = i == 1 && c.secondChanged;
            EXPECT_EQ(drive->NotItsFile, changed ? 1 : 0);
            EXPECT_EQ(drive->Protect, changed ? 1 : 0);
        }
        EXPECT_EQ(alerts.size(), c.secondChanged ? 1u : 0u);
        Captured([&] { ClearDisk(m, disk); });
    }
}

// Those builds kept the language card's state in the machine chunk, where the bank the processor
// read lived in the memory recorded, the card's own copy of it stale: the bank comes back from
// the memory.
TEST_F(EarlierBuildSessionTest, TheLanguageCardsBankReadComesFromTheMemoryRecorded) {
    Bytes file = ReadFileBytes(std::string(TARVELIN_SOURCE_DIR) +
                               "/tests/data/two-drives-before-cards-state.frz");
    std::vector<size_t> starts = ChunkStarts(file);
    const size_t body = starts[1] + 6;
    ASSERT_EQ(file[starts[1] + 1], 0x11) << "the machine chunk of that build";
    const size_t memory = body + 23, card = memory + 0x10000 + 0x4000, word = card + 0x4000;
    // RAM read, $D000 bank 1; the memory shows the banks, the card's copy of bank 1 differs.
    Put32(file, word, (1u << 16) | 1);
    for (size_t i = 0; i < 0x3000; i++)
        file[memory + 0xD000 + i] = static_cast<uint8_t>(i * 13 + 1);
    for (size_t i = 0; i < 0x4000; i++)
        file[card + i] = 0xEE;
    SealChunks(file);
    std::string session = dir.File("earlier.frz");
    WriteFileBytes(session, file);
    Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
    const LanguageCardState& lc = LanguageCard(m);
    EXPECT_EQ(lc.readRam, 1);
    EXPECT_EQ(lc.bankOne, 1);
    EXPECT_EQ(lc.ram[0x1000], 1) << "bank 1 from the memory";
    EXPECT_EQ(lc.ram[0x2000], static_cast<uint8_t>(0x1000 * 13 + 1)) << "$E000 from the memory";
    EXPECT_EQ(lc.ram[0x0000], 0xEE) << "bank 2, not read then, from the card's copy";
    EXPECT_EQ(ReadMemory(m, 0xD001), 14);
    Captured([&] { ClearDisk(m, Disk6(m)); });
}

} // namespace
