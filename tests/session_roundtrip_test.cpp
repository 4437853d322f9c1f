#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cards/disk_ii/track_bits.h"
#include "cards/language_card.h"
#include "core/platform/crc32.h"
#include "core/platform/safe_file.h"
#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "disk_controller.h"
#include "session_fixtures.h"

namespace {

using namespace session_test;

class SessionTest : public MachineTest {
  protected:
    void SetUp() override { ResetDrives(m); }

    // Both drives with images and lists: drive 1 a DSK, its second entry in the drive, head
    // moving with magnets 1 and 3 on, a modified image; drive 2 a NIB.
    void SetUpDrives() {
        std::string a = MakeDsk(dir, "a.dsk", 35, 1);
        std::string b = MakeDsk(dir, "b.dsk", 40, 2);
        std::string n = MakeNib(dir, "c.nib", 3);
        PutList(m, Disk6(m).Drive1, {a, b}, 1);
        Disk6(m).Drive1.Phase[1] = Disk6(m).Drive1.Phase[3] = 1;
        Disk6(m).Drive1.HalfTrack = 57;
        Disk6(m).Drive1.LastPhase = 3;
        Disk6(m).Drive1.MotorOn = 1;
        Disk6(m).Drive1.WriteMode = 1;
        Disk6(m).Drive1.Latch = 0x96;
        Disk6(m).Drive1.SetNibblePosition(6107);
        Disk6(m).Drive1.SkewRow = 1;
        std::vector<uint8_t> nibbles = Disk6(m).Drive1.ImageNibbles();
        nibbles[1234] = 0xAB;
        Disk6(m).Drive1.SetImageNibbles(nibbles.data());
        Disk6(m).Drive1.Modified = 1;
        PutList(m, Disk6(m).Drive2, {n}, 0);
        // Magnets 2 and 3 on hold the head a quarter track inside half track 30.
        Disk6(m).Drive2.Phase[2] = Disk6(m).Drive2.Phase[3] = 1;
        Disk6(m).Drive2.HalfTrack = 30;
        Disk6(m).Drive2.QuarterPast = 1;
        Disk6(m).Drive2.SetNibblePosition(17);
        Disk6(m).Drive2.Protect = 1;
        Disk6(m).selectedNumber = 1;
        Disk6(m).selected = &Disk6(m).Drive2;
    }

    TempDir dir;
    std::string session = dir.File("state.frz");
};

TEST_F(SessionTest, RoundTripRestoresEveryValue) {
    SetMachine(m, 0x21);
    SetUpDrives();
    MachineState machine = CaptureMachine(m);
    DriveState drive1 = CaptureDrive(Disk6(m).Drive1), drive2 = CaptureDrive(Disk6(m).Drive2);
    ASSERT_EQ(FreezeSession(m, session), 0);

    SetMachine(m, 0x56);
    ResetDrives(m);
    ASSERT_NE(CaptureMachine(m), machine);
    std::string out = Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
    EXPECT_EQ(out, "Session format version 102\n");
    EXPECT_TRUE(CaptureMachine(m) == machine);
    EXPECT_TRUE(CaptureDrive(Disk6(m).Drive1) == drive1);
    EXPECT_TRUE(CaptureDrive(Disk6(m).Drive2) == drive2);
    EXPECT_EQ(Disk6(m).selectedNumber, 1);
    EXPECT_EQ(Disk6(m).selected, &Disk6(m).Drive2);
}

// Each Disk II's state is its card's, whatever its slot: a second controller in slot 5, with
// its own drives and selection, comes back in slot 5 of a machine that had none there.
TEST_F(SessionTest, EachDiskIIComesBackInItsSlot) {
    SetUpDrives();
    InstallCard(m, 5, FindCardKind("Disk II")->make());
    DiskII& five = *DiskIIInSlot(m, 5);
    PutList(m, five.Drive2, {MakeDsk(dir, "five.dsk", 35, 7)}, 0);
    five.Drive2.HalfTrack = 30;
    five.selectedNumber = 1;
    five.selected = &five.Drive2;
    Disk6(m).selectedNumber = 0;
    Disk6(m).selected = &Disk6(m).Drive1;
    DriveState six1 = CaptureDrive(Disk6(m).Drive1), six2 = CaptureDrive(Disk6(m).Drive2);
    DriveState five1 = CaptureDrive(five.Drive1), five2 = CaptureDrive(five.Drive2);
    ASSERT_EQ(FreezeSession(m, session), 0);
    Captured([&] { ClearDisk(m, five); }); // the files are free for the restore
    InstallCard(m, 5, nullptr);
    ResetDrives(m);

    Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
    ASSERT_NE(DiskIIInSlot(m, 5), nullptr);
    DiskII& restored = *DiskIIInSlot(m, 5);
    EXPECT_TRUE(CaptureDrive(restored.Drive1) == five1);
    EXPECT_TRUE(CaptureDrive(restored.Drive2) == five2);
    EXPECT_EQ(restored.selected, &restored.Drive2);
    EXPECT_TRUE(CaptureDrive(Disk6(m).Drive1) == six1);
    EXPECT_TRUE(CaptureDrive(Disk6(m).Drive2) == six2);
    EXPECT_EQ(Disk6(m).selected, &Disk6(m).Drive1);
}

TEST_F(SessionTest, RestoreIntoAnotherMachineLeavesTheFirstAsItWas) {
    SetMachine(m, 0x21);
    SetUpDrives();
    MachineState machine = CaptureMachine(m);
    DriveState drive1 = CaptureDrive(Disk6(m).Drive1), drive2 = CaptureDrive(Disk6(m).Drive2);
    ASSERT_EQ(FreezeSession(m, session), 0);

    auto other = std::make_unique<Machine>();
    ResetDrives(*other);
    SetMachine(*other, 0x56);
    Captured([&] { EXPECT_EQ(RestoreSession(*other, session), 0); });
    EXPECT_TRUE(CaptureMachine(*other) == machine);
    // The first machine's drives hold the image files: the other gets them write-protected.
    DriveState held1 = drive1, held2 = drive2;
    held1.protect = held2.protect = 1;
    EXPECT_TRUE(CaptureDrive(Disk6(*other).Drive1) == held1);
    EXPECT_TRUE(CaptureDrive(Disk6(*other).Drive2) == held2);
    EXPECT_EQ(Disk6(*other).Drive1.HeldElsewhere, 1);
    EXPECT_EQ(Disk6(*other).selected, &Disk6(*other).Drive2) << "a drive of the restored machine";
    EXPECT_TRUE(CaptureMachine(m) == machine);
    EXPECT_TRUE(CaptureDrive(Disk6(m).Drive1) == drive1);
    EXPECT_TRUE(CaptureDrive(Disk6(m).Drive2) == drive2);
    EXPECT_EQ(Disk6(m).selected, &Disk6(m).Drive2);
}

TEST_F(SessionTest, FileIsLaidOutFieldByField) {
    SetMachine(m, 0);
    m.cpu.A = 0xA1, m.cpu.X = 0xB2, m.cpu.Y = 0xC3, m.cpu.SP = 0xD4, m.cpu.PC = 0x1234,
    m.cpu.P = 0xE5;
    m.clock.EmulatedCycles = 0x0102030405060708ll;
    m.clock.PacedCycles = -2;
    LanguageCard(m).bankOne = 1, LanguageCard(m).readRam = 1, LanguageCard(m).writeEnabled = 0,
    LanguageCard(m).preWrite = 1;
    MapLanguageCard(m);
    m.video.Graph_Text = 1, m.video.All_4Lines = 0, m.video.PageSwitch = 1, m.video.Lo_HiGraph = 1;
    Disk6(m).Drive1.Phase[1] = Disk6(m).Drive1.Phase[3] = 1;
    Disk6(m).Drive1.HalfTrack = 0x0102;
    Disk6(m).Drive1.Latch = 0x5A;
    Disk6(m).Drive1.SkewRow = Disk6(m).Drive2.SkewRow = 0;
    ASSERT_EQ(FreezeSession(m, session), 0);
    Bytes file = ReadFileBytes(session);

    const size_t text = std::strlen(FreezePrologue);
    ASSERT_EQ(file.size(), kHeaderAndMachine + kDefaultCardsChunk + text) << "both drives empty";
    // Each chunk ends with the CRC-32 of its head and the rest of its body.
    std::vector<size_t> starts = ChunkStarts(file);
    ASSERT_EQ(starts.size(), 4u) << "three chunks and the end mark";
    for (size_t i = 0; i + 1 < starts.size(); i++)
        EXPECT_EQ(Get32(file, starts[i + 1] - 4),
                  Crc32(file.data() + starts[i], starts[i + 1] - 4 - starts[i]))
            << "chunk " << i + 1;
    Bytes head(file.begin(), file.begin() + 6);
    EXPECT_EQ(head, Bytes({0, 0, static_cast<uint8_t>(text + 10), 0, 0, 0}));
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 6 + text), FreezePrologue);
    size_t at = 6 + text;
    EXPECT_EQ(Bytes(file.begin() + at, file.begin() + at + 6), Bytes({0, 0x11, 2, 1, 0, 0}));

    at += 10; // machine chunk
    Bytes machine(file.begin() + at, file.begin() + at + 6 + 23);
    EXPECT_EQ(machine, Bytes({1,    0x12, 0x1F, 0x40, 0x01, 0x00, 0xA1, 0xB2, 0xC3, 0xD4,
                              0x34, 0x12, 0xE5, 8,    7,    6,    5,    4,    3,    2,
                              1,    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::memcmp(file.data() + at + 6 + 23, m.memory.ram, sizeof m.memory.ram), 0);
    EXPECT_EQ(std::memcmp(file.data() + at + 6 + 65559, m.memory.rom, sizeof m.memory.rom), 0);
    EXPECT_EQ(Bytes(file.begin() + at + 6 + 81943, file.begin() + at + 6 + 81947),
              Bytes({0x0D, 0x00, 0x00, 0x00}));

    at += 6 + 81947 + 4; // the cards chunk, then the end mark
    Bytes disk(file.begin() + at, file.end());
    Bytes expected;
    // A chunk as written: its bytes, then their CRC.
    auto addChunk = [&expected](Bytes chunk) {
        uint32_t crc = Crc32(chunk.data(), chunk.size());
        for (int i = 0; i < 4; i++)
            chunk.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        expected.insert(expected.end(), chunk.begin(), chunk.end());
    };
    // The Disk II's state: drive 1 selected, the two drive records, then nothing seen of a
    // file by either drive (number, no record, 24 zeros).
    Bytes diskII = {0};
    Bytes record1 = {1, 0x0A, 0x02, 0x01, 0, 0, 1, 0, 0x5A, 0, 0, 0, 0,
                     0, 0,    0,    0,    0, 0, 0, 0, 0,    0, 0, 0, 0};
    Bytes record2 = {2, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0};
    diskII.insert(diskII.end(), record1.begin(), record1.end());
    diskII.insert(diskII.end(), record2.begin(), record2.end());
    for (uint8_t number : {1, 2}) {
        diskII.push_back(number);
        diskII.insert(diskII.end(), 1 + 24, 0);
    }
    ASSERT_EQ(diskII.size(), kEmptyDiskIIState);
    // No expansion ROM shown, no line held, then the three cards: slot, name, state version and
    // the state's length and bytes (the Mockingboard's are its own, as it saves them).
    Bytes cards = {4, 1, 0x3E, 0x41, 0, 0, 0xFF, 0, 0, 3}; // 16702 bytes long
    auto addCard = [&cards](int slot, const char* name, uint8_t version, const Bytes& state) {
        cards.push_back(static_cast<uint8_t>(slot));
        cards.insert(cards.end(), name, name + std::strlen(name) + 1);
        cards.push_back(version);
        for (int i = 0; i < 4; i++)
            cards.push_back(static_cast<uint8_t>(state.size() >> (8 * i)));
        cards.insert(cards.end(), state.begin(), state.end());
    };
    // The language card's: its 16 KiB, then its switch word (bank 1, RAM read, the pre-write
    // flip-flop set).
    Bytes languageCard(LanguageCard(m).ram, LanguageCard(m).ram + sizeof LanguageCard(m).ram);
    languageCard.insert(languageCard.end(), {0x01, 0x00, 0x05, 0x00});
    addCard(0, "language-card", 1, languageCard);
    Bytes board = m.cards.card[4]->SaveState(m);
    ASSERT_EQ(board.size(), 148u);
    addCard(4, "mockingboard", 1, board);
    addCard(6, "disk-ii", 1, diskII);
    addChunk(cards);
    expected.insert(expected.end(), {0x00, 0xFF});
    EXPECT_EQ(disk, expected);
}

TEST_F(SessionTest, DriveRecordCarriesImageAndPaths) {
    SetUpDrives();
    ASSERT_EQ(FreezeSession(m, session), 0);
    Bytes file = ReadFileBytes(session);
    // The Disk II is the last card of the cards chunk: its name, state version, length, state.
    const std::string name("disk-ii");
    auto found = std::search(file.begin(), file.end(), name.begin(), name.end() + 1);
    ASSERT_NE(found, file.end());
    size_t at = static_cast<size_t>(found - file.begin()) + name.size() + 1;
    EXPECT_EQ(file[at], 1) << "state version";
    uint32_t stateLength = Get32(file, at + 1);
    size_t image1 = 40 * 6108, image2 = 35 * 6656;
    std::string a = dir.File("a.dsk"), b = dir.File("b.dsk"), n = dir.File("c.nib");
    EXPECT_EQ(stateLength, 1 + (26 + 4 + image1 + 8 + a.size() + b.size() + 2) +
                               (26 + 4 + image2 + 4 + n.size() + 1) + 2 * 26);
    EXPECT_EQ(file[at + 5], 1) << "drive 2 selected";
    size_t record1 = at + 6;
    EXPECT_EQ(file[record1 + 1], 0x0A) << "magnets 1 and 3";
    EXPECT_EQ(file[record1 + 19], 0xFF) << "has image";
    EXPECT_EQ(file[record1 + 26] | file[record1 + 27] << 8 | file[record1 + 28] << 16, image1);
    size_t path1 = record1 + 30 + image1;
    EXPECT_EQ(file[path1], a.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[path1 + 4])), a);
    EXPECT_EQ(file[path1 + 4 + a.size()], 0) << "the path's NUL";
    EXPECT_EQ(Bytes(file.end() - 2, file.end()), Bytes({0x00, 0xFF}));
}

TEST_F(SessionTest, UnknownChunkIsSkipped) {
    SetMachine(m, 3);
    SetUpDrives();
    MachineState machine = CaptureMachine(m);
    DriveState drive1 = CaptureDrive(Disk6(m).Drive1);
    ASSERT_EQ(FreezeSession(m, session), 0);
    Bytes file = ReadFileBytes(session);
    // One of a later version where the CRCs are, one before the header (which a file of the
    // current format begins with) where the earlier format is.
    file.insert(file.end() - 2, {3, 7, 8, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0});
    SealChunks(file);
    file.insert(file.begin(), {9, 9, 2, 0, 0, 0, 0x11, 0x11});
    WriteFileBytes(session, file);
    SetMachine(m, 9);
    ResetDrives(m);
    Captured([&] { RestoreSession(m, session); });
    EXPECT_TRUE(CaptureMachine(m) == machine);
    EXPECT_TRUE(CaptureDrive(Disk6(m).Drive1) == drive1);
}

// A disk chunk (of the earlier builds) of another version is skipped by its length; a machine
// chunk of another version leaves nothing to go on from: the file is refused and the machine
// stays as it was.
TEST_F(SessionTest, ChunksOfOtherVersionsAreSkippedByTheirLength) {
    SetMachine(m, 3);
    MachineState saved = CaptureMachine(m);
    ASSERT_EQ(FreezeSession(m, session), 0);
    const Bytes good = ReadFileBytes(session);
    size_t machineAt = 6 + std::strlen(FreezePrologue) + 10;

    Bytes file = good;
    file.insert(file.end() - 2, {2, 0x12, 8, 0, 0, 0, 6, 0, 1, 2, 0, 0, 0, 0});
    SealChunks(file);
    WriteFileBytes(session, file);
    SetMachine(m, 9);
    std::string out = Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
    EXPECT_TRUE(CaptureMachine(m) == saved);
    EXPECT_EQ(out, "Session format version 102\n");

    file = good;
    file[machineAt + 1] = 0x13;
    SealChunks(file);
    WriteFileBytes(session, file);
    SetMachine(m, 9);
    MachineState before = CaptureMachine(m);
    out = Captured([&] { EXPECT_EQ(RestoreSession(m, session), 2); });
    EXPECT_TRUE(CaptureMachine(m) == before);
    EXPECT_EQ(out, "Session format version 102\nrestore failed: " + session + "\n");
}

TEST_F(SessionTest, HeaderWithAnotherMarkerStopsBeforeTheMachine) {
    SetMachine(m, 3);
    ASSERT_EQ(FreezeSession(m, session), 0);
    Bytes file = ReadFileBytes(session);
    file[6 + std::strlen(FreezePrologue) + 1] = 0x12;
    WriteFileBytes(session, file);
    SetMachine(m, 9);
    MachineState before = CaptureMachine(m);
    std::string out = Captured([&] { EXPECT_EQ(RestoreSession(m, session), 2); });
    EXPECT_TRUE(CaptureMachine(m) == before);
    EXPECT_EQ(out, "restore failed: " + session + "\n");
}

// Without a header, the file is taken for one of the earlier format, which had no CRCs.
TEST_F(SessionTest, FileWithoutHeaderIsReadAllTheSame) {
    SetMachine(m, 3);
    MachineState machine = CaptureMachine(m);
    ASSERT_EQ(FreezeSession(m, session), 0);
    Bytes file = InEarlierFormat(ReadFileBytes(session));
    file.erase(file.begin(), file.begin() + 6 + std::strlen(FreezePrologue) + 6);
    file.insert(file.end(), {0xAA, 0xBB}); // after the end mark: ignored
    WriteFileBytes(session, file);
    SetMachine(m, 9);
    EXPECT_EQ(Captured([&] { RestoreSession(m, session); }), "");
    EXPECT_TRUE(CaptureMachine(m) == machine);
}

TEST_F(SessionTest, FreezeReplacesALongerOlderFile) {
    WriteFileBytes(session, Bytes(200000, 0x77));
    ASSERT_EQ(FreezeSession(m, session), 0);
    EXPECT_EQ(ReadFileBytes(session).size(),
              kHeaderAndMachine + kDefaultCardsChunk + std::strlen(FreezePrologue));
}

TEST_F(SessionTest, FreezeReportsAFileItCannotCreateOrWrite) {
    std::string existing = dir.File("old.frz");
    WriteFileBytes(existing, Bytes(500, 0x77));
    struct Case {
        std::string path;
        int64_t room; // the bytes the disk takes before it is full
    } cases[] = {
        {dir.File("no/such/dir/state.frz"), -1},
        {existing, 0},
        {existing, 5000},
        {CharacterDeviceIn(dir), -1}, // no regular file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " with room for " + std::to_string(c.room));
        std::optional<FullDisk> full;
        if (c.room >= 0) full.emplace(c.room);
        std::string out = Captured([&] { EXPECT_EQ(FreezeSession(m, c.path), 1); });
        full.reset();
        EXPECT_EQ(out, "freeze failed: " + c.path + "\n");
        EXPECT_EQ(ReadFileBytes(existing), Bytes(500, 0x77));
    }
}

TEST_F(SessionTest, AFailedFreezeLeavesTheOlderSession) {
    WriteFileBytes(session, Bytes(500, 0x77));
    platform::ReplaceRename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    std::string out = Captured([&] { EXPECT_EQ(FreezeSession(m, session), 1); });
    platform::ReplaceRename = ::rename;
    EXPECT_EQ(out, "freeze failed: " + session + "\n");
    EXPECT_EQ(ReadFileBytes(session), Bytes(500, 0x77));
}

TEST_F(SessionTest, RestoreOfAFileItCannotReadRestoresNothing) {
    SetMachine(m, 4);
    MachineState before = CaptureMachine(m);
    for (const std::string& path :
         {dir.File("missing.frz"), dir.path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        std::string out = Captured([&] { EXPECT_EQ(RestoreSession(m, path), 1); });
        EXPECT_EQ(out, "restore failed: " + path + "\n");
        EXPECT_TRUE(CaptureMachine(m) == before);
    }
}

TEST_F(SessionTest, RestoredModifiedImageIsWrittenToItsEntryWhenItLeaves) {
    // The track image of b.dsk, frozen while a.dsk's entry was in the drive and modified: it is
    // what the program had written onto a.dsk.
    std::string a = MakeDsk(dir, "a.dsk", 35, 1);
    std::string b = MakeDsk(dir, "b.dsk", 35, 2);
    std::string c = MakeDsk(dir, "c.dsk", 35, 3);
    Bytes bBytes = ReadFileBytes(b), cBytes = ReadFileBytes(c);
    PutList(m, Disk6(m).Drive1, {a, c}, 0);
    PutList(m, Disk6(m).Drive2, {b}, 0);
    ASSERT_TRUE(Disk6(m).Drive1.SetImageNibbles(Disk6(m).Drive2.ImageNibbles().data()));
    Disk6(m).Drive1.Modified = 1;
    ASSERT_EQ(FreezeSession(m, session), 0);
    ResetDrives(m);

    Captured([&] { RestoreSession(m, session); });
    EXPECT_NE(ReadFileBytes(a), bBytes) << "nothing written at the restore";
    EXPECT_EQ(Disk6(m).Drive1.SwitchImage(m, 1), 0);
    EXPECT_EQ(ReadFileBytes(a), bBytes);
    EXPECT_EQ(ReadFileBytes(c), cBytes);
}

TEST_F(SessionTest, RestoreWritesBackTheImageItReplaces) {
    ASSERT_EQ(FreezeSession(m, session), 0); // both drives empty
    std::string a = MakeDsk(dir, "a.dsk", 35, 1);
    std::string b = MakeDsk(dir, "b.dsk", 35, 2);
    Bytes bBytes = ReadFileBytes(b);
    PutList(m, Disk6(m).Drive2, {b}, 0);
    Disk6(m).Drive2.Playlist = {a}; // what the program wrote onto a.dsk
    Disk6(m).Drive2.Modified = 1;
    Captured([&] { RestoreSession(m, session); });
    EXPECT_TRUE(DriveEmpty(Disk6(m).Drive1));
    EXPECT_TRUE(DriveEmpty(Disk6(m).Drive2));
    EXPECT_EQ(ReadFileBytes(a), bBytes);
}

TEST_F(SessionTest, ImageOfMoreTracksThanTheRecordHoldsIsLeftOut) {
    // No loader builds such an image (a DSK has at most 40 tracks): it is put in by hand.
    std::string big = MakeDsk(dir, "big.dsk", DskMinTracks, 5);
    PutList(m, Disk6(m).Drive1, {big}, 0);
    std::vector<uint8_t> nibbles(size_t{256} * DskTrackLength, 0xFF);
    ASSERT_TRUE(SetNibbleTracks(Disk6(m).Drive1, nibbles.data(), 256, DskTrackLength, true));
    Disk6(m).Drive1.TrackCount = 256;
    std::string out = Captured([&] { EXPECT_EQ(FreezeSession(m, session), 0); });
    EXPECT_EQ(out, "Freeze: the image of drive 1 (256 tracks) is not stored\n");
    ResetDrives(m);
    Captured([&] { RestoreSession(m, session); });
    EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    EXPECT_EQ(Disk6(m).Drive1.Playlist, std::vector<std::string>({big}));
    EXPECT_EQ(Disk6(m).Drive1.SwitchImage(m, 0), SwitchNotLoaded)
        << "the entry is in place, not loaded";
}

} // namespace
