// Sessions cut short, damaged or breaking the drives' rules are refused with the reason, the
// machine, its drives and the image files left as they were; sessions of the earlier format
// (without CRCs) still restore, checked by their sizes. The sessions here hold the Disk II's
// state in the disk and file records chunks of the earlier builds (WithDiskChunks); those of the
// current form, where it is the card's, are at the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "disk_controller.h"
#include "session_fixtures.h"

namespace {

using namespace session_test;

// Offsets in the session written by the fixture: drive 1 holds a 35-track DSK with one list
// entry, drive 2 a NIB with one. check: the bytes of each chunk's CRC (0 in the earlier format).
struct Layout {
    // check and size are lengths. The others are offsets from the start of the file in rising
    // order: machine, disk, files, cards and endMark are the starts of chunks, and those in
    // between lie inside the disk chunk.
    size_t check, machine, disk, record1, image1, path1, record2, image2, path2, files, cards,
        endMark, size;
};

class DamagedSessionTest : public MachineTest {
  protected:
    // The order matters: the drives and the machine are set, their state is captured for the later
    // comparison, and then the session is frozen. The three sessions come from that one freeze, so
    // they must restore to the same state.
    void SetUp() override {
        ResetDrives(m);
        a = MakeDsk(dir, "a.dsk", 35, 1);
        n = MakeNib(dir, "n.nib", 2);
        other = MakeDsk(dir, "other.dsk", 35, 3);
        aBytes = ReadFileBytes(a);
        nBytes = ReadFileBytes(n);
        SetMachine(m, 0x10);
        PutList(m, Disk6(m).Drive1, {a}, 0);
        // Modified is set by hand though the image still matches its file: the flag belongs to the
        // state that a restore has to bring back.
        Disk6(m).Drive1.HalfTrack = 20;
        Disk6(m).Drive1.Modified = 1;
        PutList(m, Disk6(m).Drive2, {n}, 0);
        Disk6(m).Drive2.Modified = 1;
        saved = CaptureMachine(m);
        drive1 = CaptureDrive(Disk6(m).Drive1);
        drive2 = CaptureDrive(Disk6(m).Drive2);
        ASSERT_EQ(FreezeSession(m, session), 0);
        current = ReadFileBytes(session);
        good = WithDiskChunks(current);
        earlier = InEarlierFormat(good);
        ResetDrives(m); // no write-back of the modified images into the files
    }

    // The layout of the session, or (check 0) of its earlier form.
    Layout LayoutOf(const Bytes& file, size_t check) const {
        // The chunk starts are read from the file; the offsets inside the disk chunk are added up
        // from the sizes of its fields. Two checks at the end tie the two together.
        Layout l;
        std::vector<size_t> starts = ChunkStarts(file);
        l.check = check;
        l.machine = starts[1];
        l.disk = starts[2];
        // A chunk opens with 6 bytes: kind, version and a four-byte length. Two bytes follow, the
        // first of them the slot, and then drive 1's record.
        l.record1 = l.disk + 8;
        // 30 bytes of fields come before the image: the drive at 0, the last phase at 4, the
        // position at 9, the image kind at 13, the track count at 14, the track length at 15, the
        // image flag at 19, the sector order at 20, the list's length at 21 and its index at 23.
        // The last four bytes are the image size, hence image1 - 4 in the tests below.
        l.image1 = l.record1 + 30;
        // 35 tracks of 6108 bytes, 213780 in all; the NIB's tracks have 6656.
        l.path1 = l.image1 + 35 * 6108;
        l.record2 = l.path1 + 4 + a.size() + 1;
        l.image2 = l.record2 + 30;
        l.path2 = l.image2 + 35 * 6656;
        l.files = starts[3];
        l.cards = starts[4];
        l.endMark = starts[5];
        l.size = file.size();
        // If a field were added to the records, the sum would miss the next chunk's start, and
        // this check would tell why the tests below damage other bytes than they name.
        EXPECT_EQ(l.path2 + 4 + n.size() + 1 + l.check, l.files);
        EXPECT_EQ(l.endMark + 2, file.size());
        return l;
    }

    // The machine before a restore: another state, another image in drive 1.
    void PrepareRestore() {
        // SetUp froze the state made with 0x10 and image a. Starting from 0x40 and another image
        // shows both a restore that did nothing and a refusal that changed something.
        SetMachine(m, 0x40);
        ResetDrives(m);
        PutList(m, Disk6(m).Drive1, {other}, 0);
    }

    // The file is refused with an alert that says `says`; nothing changed.
    void ExpectRefused(const Bytes& file, const std::string& says) {
        WriteFileBytes(session, file);
        PrepareRestore();
        MachineState before = CaptureMachine(m);
        DriveState before1 = CaptureDrive(Disk6(m).Drive1), before2 = CaptureDrive(Disk6(m).Drive2);
        std::vector<std::string> alerts;
        // Captured collects the printed output and RecordAlerts the alerts, so the call is wrapped
        // in both. RestoreSession returns 2 for a refused session and 0 for a restored one.
        std::string out = Captured(
            [&] { alerts = RecordAlerts([&] { EXPECT_EQ(RestoreSession(m, session), 2); }); });
        EXPECT_NE(out.find("restore failed: " + session + "\n"), std::string::npos) << out;
        ASSERT_EQ(alerts.size(), 1u);
        // rfind with position 0 looks at the start of the text alone, so this tests the prefix.
        EXPECT_EQ(alerts[0].rfind("The session " + session + " cannot be restored: ", 0), 0u)
            << alerts[0];
        // An empty says is found in any text; callers pass it when the reason may differ.
        EXPECT_NE(alerts[0].find(says), std::string::npos) << alerts[0];
        EXPECT_TRUE(CaptureMachine(m) == before);
        EXPECT_TRUE(CaptureDrive(Disk6(m).Drive1) == before1);
        EXPECT_TRUE(CaptureDrive(Disk6(m).Drive2) == before2);
        // A refusal must not write an image back to its file either; the bytes are those read in
        // SetUp unless the test has read them again.
        EXPECT_EQ(ReadFileBytes(a), aBytes);
        EXPECT_EQ(ReadFileBytes(n), nBytes);
    }

    void ExpectRestored(const Bytes& file) {
        WriteFileBytes(session, file);
        PrepareRestore();
        Captured([&] {
            EXPECT_EQ(RecordAlerts([&] { EXPECT_EQ(RestoreSession(m, session), 0); }).size(), 0u);
        });
        EXPECT_TRUE(CaptureMachine(m) == saved);
        EXPECT_TRUE(CaptureDrive(Disk6(m).Drive1) == drive1);
        EXPECT_TRUE(CaptureDrive(Disk6(m).Drive2) == drive2);
    }

    TempDir dir;
    std::string session = dir.File("state.frz");
    std::string a, n, other;
    Bytes aBytes, nBytes, current, good, earlier;
    MachineState saved;
    DriveState drive1, drive2;
};

TEST_F(DamagedSessionTest, WholeSessionsOfBothFormatsRestore) {
    ExpectRestored(current);
    ExpectRestored(good);
    ExpectRestored(earlier);
}

TEST_F(DamagedSessionTest, CutAtAnyChunkBoundaryOrInsideAChunkIsRefused) {
    // at works out the cut from a layout, so one table serves both formats, whose offsets differ
    // by the CRCs. where is the end of the message expected.
    struct Cut {
        const char* name;
        size_t (*at)(const Layout&);
        const char* where;
    };
    const char* const header = "in chunk 1 (the header)";
    const char* const machine = "in chunk 2 (the machine state)";
    const char* const disks = "in chunk 3 (the disk drives)";
    const char* const files = "in chunk 4 (what the drives saw of their image files)";
    const char* const cards = "in chunk 5 (the cards)";
    const char* const end = "before its end mark";
    const Cut cuts[] = {
        {"empty file", [](const Layout&) -> size_t { return 0; }, end},
        {"inside the first chunk's kind", [](const Layout&) -> size_t { return 1; }, end},
        {"inside the header's length", [](const Layout&) -> size_t { return 4; }, header},
        {"inside the header's text", [](const Layout&) -> size_t { return 12; }, header},
        {"inside the header's last bytes", [](const Layout& l) { return l.machine - 2; }, header},
        {"after the header", [](const Layout& l) { return l.machine; }, end},
        {"inside the machine's head", [](const Layout& l) { return l.machine + 3; }, machine},
        {"inside the registers", [](const Layout& l) { return l.machine + 6 + 5; }, machine},
        {"inside the memory", [](const Layout& l) { return l.machine + 6 + 30000; }, machine},
        {"inside the machine's last bytes", [](const Layout& l) { return l.disk - 1; }, machine},
        {"after the machine", [](const Layout& l) { return l.disk; }, end},
        {"after the disk slot", [](const Layout& l) { return l.disk + 7; }, disks},
        {"inside drive 1's fields", [](const Layout& l) { return l.record1 + 10; }, disks},
        {"inside drive 1's image", [](const Layout& l) { return l.image1 + 1000; }, disks},
        {"inside drive 1's path", [](const Layout& l) { return l.path1 + 6; }, disks},
        {"after drive 1", [](const Layout& l) { return l.record2; }, disks},
        {"inside drive 2's image", [](const Layout& l) { return l.image2 + 5; }, disks},
        {"inside the disks' last bytes", [](const Layout& l) { return l.files - 1; }, disks},
        {"after the disks", [](const Layout& l) { return l.files; }, end},
        {"inside the file records", [](const Layout& l) { return l.files + 30; }, files},
        {"after the file records", [](const Layout& l) { return l.cards; }, end},
        {"inside the cards", [](const Layout& l) { return l.cards + 20; }, cards},
        {"inside the cards' last bytes", [](const Layout& l) { return l.endMark - 1; }, cards},
        {"without the end mark", [](const Layout& l) { return l.endMark; }, end},
        {"inside the end mark", [](const Layout& l) { return l.endMark + 1; }, end},
    };
    for (auto [whole, check] : {std::pair{&good, 4}, {&earlier, 0}}) {
        Layout layout = LayoutOf(*whole, check);
        for (const Cut& c : cuts) {
            size_t at = c.at(layout);
            SCOPED_TRACE(std::string(c.name) + (layout.check ? "" : ", earlier format"));
            // The message names the byte where the data ran out, which is the length of the cut
            // file.
            ExpectRefused(Bytes(whole->begin(), whole->begin() + at),
                          "it is cut short at byte " + std::to_string(at) + ", " + c.where + ".");
        }
        // And anywhere else.
        for (size_t at = 0; at < whole->size(); at += 4093) {
            SCOPED_TRACE("cut at " + std::to_string(at) + (layout.check ? "" : ", earlier format"));
            ExpectRefused(Bytes(whole->begin(), whole->begin() + at),
                          "it is cut short at byte " + std::to_string(at) + ", ");
        }
    }
}

// A session of one 35-track DOS disk in drive 1 is 312,532 bytes when the disk's path is 20
// bytes long; cut anywhere from 99,328 to 311,296 bytes, it ends inside its disk chunk.
TEST_F(DamagedSessionTest, SessionOfOneDiskCutInsideItsDriveRecordIsRefused) {
    std::string dos = MakeDsk(dir, "dos33-master.dsk", 35, 4);
    ResetDrives(m);
    PutList(m, Disk6(m).Drive1, {dos}, 0);
    ASSERT_EQ(FreezeSession(m, session), 0);
    Bytes whole = WithDiskChunks(ReadFileBytes(session));
    // Five chunks with a CRC of 4 bytes add 20, and the path adds what it has beyond 20
    // characters. The check makes sure that the range below lies inside the disk chunk.
    ASSERT_EQ(whole.size(), 312532 + 20 /* the CRCs */ + (dos.size() - 20));
    for (size_t at = 99328; at <= 311296; at += 1024) {
        SCOPED_TRACE(at);
        ExpectRefused(Bytes(whole.begin(), whole.begin() + at),
                      "it is cut short at byte " + std::to_string(at) +
                          ", in chunk 3 (the disk drives).");
    }
}

// A session of an earlier build, cut, is refused too.
TEST_F(DamagedSessionTest, CutSessionOfAnEarlierBuildIsRefused) {
    Bytes old = ReadFileBytes(std::string(TARVELIN_SOURCE_DIR) + "/tests/data/builtin-monitor.frz");
    std::vector<size_t> starts = ChunkStarts(old);
    // This build's sessions have three chunks, without file records or cards; the fourth start is
    // the end mark's, two bytes long.
    ASSERT_EQ(starts.size(), 4u) << "header, machine, disks, end mark";
    ASSERT_EQ(old.size(), starts.back() + 2);
    for (size_t at : {starts[1] - 1, starts[1], starts[1] + 3, starts[1] + 50000, starts[2] - 1,
                      starts[2], starts[2] + 20, starts[3] - 1, starts[3], starts[3] + 1}) {
        SCOPED_TRACE(at);
        ExpectRefused(Bytes(old.begin(), old.begin() + at),
                      "it is cut short at byte " + std::to_string(at) + ", ");
    }
    // The whole file does restore, so the refusals above come from the cuts.
    WriteFileBytes(session, old);
    Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
}

TEST_F(DamagedSessionTest, ByteChangedInAnyChunkIsRefusedAsDamaged) {
    std::vector<size_t> starts = ChunkStarts(good);
    const char* const names[] = {"the header", "the machine state", "the disk drives",
                                 "what the drives saw of their image files", "the cards"};
    // Five chunks and the end mark; the loop stops one short so that starts[i + 1] is there as the
    // end of chunk i.
    ASSERT_EQ(starts.size(), 6u);
    for (size_t i = 0; i + 1 < starts.size(); i++) {
        size_t start = starts[i], end = starts[i + 1];
        std::string chunk = "its chunk " + std::to_string(i + 1) + " (" + names[i] + ") is damaged";
        struct Flip {
            const char* what;
            size_t at;
            std::string says;
        };
        // A body runs from start + 6 to end - 5 and its CRC from end - 4 to end - 1. A change in
        // the head can upset how the chunk is found or measured, so there only the general words
        // are asked for.
        const Flip flips[] = {
            {"kind", start, "is damaged"},
            {"version", start + 1, "is damaged"},
            {"length", start + 2, "is damaged"},
            {"body's first byte", start + 6, chunk},
            {"body's middle", (start + 6 + end - 4) / 2, chunk},
            {"body's last byte", end - 5, chunk},
            {"CRC's first byte", end - 4, chunk},
            {"CRC's last byte", end - 1, chunk},
        };
        for (const Flip& f : flips) {
            SCOPED_TRACE(std::string(names[i]) + ": " + f.what);
            Bytes file = good;
            file[f.at] ^= 0x01;
            ExpectRefused(file, f.says);
        }
    }
    Bytes file = good;
    file[file.size() - 1] ^= 0x01;
    ExpectRefused(file, "cut short"); // the end mark is no end mark
    // And a change anywhere else.
    for (size_t at = 0; at < good.size(); at += 3989) {
        SCOPED_TRACE(at);
        file = good;
        file[at] ^= 0x20;
        // Here it counts that the file is refused and nothing changes; the reason depends on the
        // byte hit.
        ExpectRefused(file, "");
    }
}

// Whole chunks whose CRCs match (the file written by some other program, or of the earlier
// format) that break the rules of the drives, the file records or the header.
TEST_F(DamagedSessionTest, ChunkBreakingItsRulesIsRefusedAsDamaged) {
    // damage edits a copy of a whole session at offsets taken from its layout. says is empty where
    // the reason may depend on the format.
    struct Break {
        const char* name;
        std::function<void(Bytes&, const Layout&)> damage;
        const char* says;
    };
    const char* const header = "its chunk 1 (the header) is damaged";
    const char* const machine = "its chunk 2 (the machine state) is damaged";
    const char* const disks = "its chunk 3 (the disk drives) is damaged";
    const char* const files = "its chunk 4 (what the drives saw of their image files) is damaged";
    // The header's body ends with the NUL of its text, one marker byte and a four-byte format
    // version. The CRC follows, so the NUL is at machine - check - 6, which is right for both
    // formats.
    const Break breaks[] = {
        // The header and the chunks' lengths.
        {"header text without its NUL",
         [](Bytes& f, const Layout& l) { f[l.machine - l.check - 6] = 'x'; }, header},
        {"header text longer than its chunk",
         [](Bytes& f, const Layout& l) { Put32(f, 2, 5 + static_cast<uint32_t>(l.check)); }, ""},
        {"another marker", [](Bytes& f, const Layout& l) { f[l.machine - l.check - 5] = 0x12; },
         header},
        {"format version $100",
         [](Bytes& f, const Layout& l) { Put32(f, l.machine - l.check - 4, 0x100); }, header},
        {"machine length one short",
         [](Bytes& f, const Layout& l) { Put32(f, l.machine + 2, Get32(f, l.machine + 2) - 1); },
         ""},
        {"machine chunk one byte longer",
         [](Bytes& f, const Layout& l) {
             // The byte is added at the end of the body, ahead of the CRC, and the length raised
             // to match. The chunk is then well formed and can be refused for its size alone.
             f.insert(f.begin() + static_cast<long>(l.disk - l.check), 0);
             Put32(f, l.machine + 2, Get32(f, l.machine + 2) + 1);
         },
         machine},
        {"machine length beyond the file",
         [](Bytes& f, const Layout& l) { Put32(f, l.machine + 2, 0xFFFFFFFF); },
         "in chunk 2 (the machine state)"},
        {"disk length shorter than its records",
         [](Bytes& f, const Layout& l) { Put32(f, l.disk + 2, 10); }, ""},
        {"disk chunk of another slot", [](Bytes& f, const Layout& l) { f[l.disk + 6] = 5; }, disks},
        // Drive 1's sizes and counts.
        {"absurd image size", [](Bytes& f, const Layout& l) { Put32(f, l.image1 - 4, 0xFFFFFFFF); },
         disks},
        {"image size one short",
         [](Bytes& f, const Layout& l) { Put32(f, l.image1 - 4, 35 * 6108 - 1); }, disks},
        {"no image flag over an image", [](Bytes& f, const Layout& l) { f[l.record1 + 19] = 0; },
         disks},
        {"list of 65535 entries",
         [](Bytes& f, const Layout& l) { f[l.record1 + 21] = f[l.record1 + 22] = 0xFF; }, disks},
        {"list of 101 entries", [](Bytes& f, const Layout& l) { f[l.record1 + 21] = 101; }, disks},
        {"list longer than its paths", [](Bytes& f, const Layout& l) { f[l.record1 + 21] = 2; },
         disks},
        {"path length 0", [](Bytes& f, const Layout& l) { Put32(f, l.path1, 0); }, disks},
        {"path length 5000", [](Bytes& f, const Layout& l) { Put32(f, l.path1, 5000); }, disks},
        {"absurd path length", [](Bytes& f, const Layout& l) { Put32(f, l.path1, 0xFFFFFFFF); },
         disks},
        // Drive 1's rules.
        {"track length 1", [](Bytes& f, const Layout& l) { Put32(f, l.record1 + 15, 1); }, disks},
        {"track count 0", [](Bytes& f, const Layout& l) { f[l.record1 + 14] = 0; }, disks},
        {"track count 34", [](Bytes& f, const Layout& l) { f[l.record1 + 14] = 34; }, disks},
        {"track count not matching the size",
         [](Bytes& f, const Layout& l) { f[l.record1 + 14] = 36; }, disks},
        {"NIB kind with DSK tracks", [](Bytes& f, const Layout& l) { f[l.record1 + 13] = 2; },
         disks},
        {"unknown image kind", [](Bytes& f, const Layout& l) { f[l.record1 + 13] = 7; }, disks},
        {"position at the track length",
         [](Bytes& f, const Layout& l) { Put32(f, l.record1 + 9, 6108); }, disks},
        {"negative position",
         [](Bytes& f, const Layout& l) { Put32(f, l.record1 + 9, 0xFFFFFFFF); }, disks},
        {"sector order row 3", [](Bytes& f, const Layout& l) { f[l.record1 + 20] = 3; }, disks},
        {"last phase 4", [](Bytes& f, const Layout& l) { f[l.record1 + 4] = 4; }, disks},
        {"record of drive 3", [](Bytes& f, const Layout& l) { f[l.record1] = 3; }, disks},
        {"list index past the list", [](Bytes& f, const Layout& l) { f[l.record1 + 23] = 1; },
         disks},
        {"path without its NUL", [](Bytes& f, const Layout& l) { f[l.record2 - 1] = 'x'; }, disks},
        {"path with a NUL inside", [](Bytes& f, const Layout& l) { f[l.path1 + 5] = 0; }, disks},
        {"NIB of 40 tracks", [](Bytes& f, const Layout& l) { f[l.record2 + 14] = 40; }, disks},
        // The file records.
        {"file record of drive 3", [](Bytes& f, const Layout& l) { f[l.files + 6] = 3; }, files},
        {"file record flag 7", [](Bytes& f, const Layout& l) { f[l.files + 7] = 7; }, files},
    };
    for (auto [whole, check] : {std::pair{&good, 4}, {&earlier, 0}}) {
        Layout layout = LayoutOf(*whole, check);
        for (const Break& b : breaks) {
            SCOPED_TRACE(std::string(b.name) + (layout.check ? "" : ", earlier format"));
            Bytes file = *whole;
            b.damage(file, layout);
            // New CRCs for the damaged chunks, so that the refusal comes from the rule broken and
            // not from a checksum. The earlier format has none to renew.
            if (layout.check) SealChunks(file);
            ExpectRefused(file, b.says);
        }
    }
}

// A session refused once the Disk II's state was taken from it leaves the image files alone,
// also those its modified images differ from.
TEST_F(DamagedSessionTest, RefusedSessionWritesNoneOfItsImages) {
    MakeDsk(dir, "a.dsk", 35, 8); // the file has changed since the freeze
    // Read again since ExpectRefused compares the file with aBytes. A write of the session's image
    // would now change the file, which could not show while the two were the same.
    aBytes = ReadFileBytes(a);
    Bytes lines = current;
    // In the current form the chunks are header, machine and cards, so the cards are at index 2.
    // The edit sets bit 3, worth 8, in the second byte of the body.
    size_t cards = ChunkStarts(lines)[2];
    lines[cards + 6 + 1] |= 1 << 3; // an IRQ line held by empty slot 3
    SealChunks(lines);
    ExpectRefused(lines, "its list of cards is damaged");
    Bytes files = good;
    files[LayoutOf(good, 4).files + 6] = 3; // the file record of drive 3
    SealChunks(files);
    ExpectRefused(files, "its chunk 4 (what the drives saw of their image files) is damaged");
    EXPECT_FALSE(platform::PathExists(a + ".1.bak"));
}

TEST_F(DamagedSessionTest, NewerFormatIsToldApartFromADamagedHeader) {
    Layout layout = LayoutOf(good, 4);
    Bytes file = good;
    // machine - 8 is the format version: 4 bytes of CRC follow it. With the old CRC the header
    // counts as damaged; after SealChunks the same 0x103 is reported as a newer version, so the
    // CRC is judged first.
    Put32(file, layout.machine - 8, 0x103);
    ExpectRefused(file, "its chunk 1 (the header) is damaged");
    SealChunks(file);
    ExpectRefused(file, "it was written by a newer version of the program");
}

TEST_F(DamagedSessionTest, HeadBeyondTheImageStopsAtItsLastTrack) {
    Layout layout = LayoutOf(good, 4);
    Bytes file = good;
    // Both bytes of drive 1's head position, making 65535. The image has 35 tracks, the last is
    // 34, and at two half tracks each that is 68.
    file[layout.record1 + 2] = file[layout.record1 + 3] = 0xFF;
    SealChunks(file);
    WriteFileBytes(session, file);
    PrepareRestore();
    Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
    EXPECT_EQ(Disk6(m).Drive1.HalfTrack.load(), 68);
    ASSERT_TRUE(Disk6(m).Drive1.HasDisk());
}

// A session edited to name a file the user never chose in this run: the file is not the one the
// session saw (nor, for a session that recorded nothing of it, one holding the image), so the
// image is restored write-protected and nothing is ever written to that path or beside it.
TEST_F(DamagedSessionTest, ModifiedImageIsNeverWrittenOverAFileThatIsNotItsImage) {
    struct Target {
        const char* name;
        std::function<std::string()> make;
    };
    const Target targets[] = {
        {"text file",
         [&] {
             WriteFileBytes(dir.File("notes.txt"), Bytes(300, 'n'));
             return dir.File("notes.txt");
         }},
        {"text file of a DSK's size",
         [&] {
             WriteFileBytes(dir.File("big.txt"), Bytes(35 * 4096, 't'));
             return dir.File("big.txt");
         }},
        {"another 35-track DSK", [&] { return MakeDsk(dir, "another.dsk", 35, 9); }},
        {"40-track DSK", [&] { return MakeDsk(dir, "forty.dsk", 40, 9); }},
        {"NIB image", [&] { return MakeNib(dir, "other.nib", 9); }},
        {"directory",
         [&] {
             ::mkdir(dir.File("folder").c_str(), 0755);
             // In the second round the folder is there already; mkdir fails then and its result is
             // not needed.
             return dir.File("folder");
         }},
        {"missing file", [&] { return dir.File("gone.dsk"); }},
    };
    // The second round takes the file records out, so the restore has to judge the file by the
    // image alone.
    for (bool recorded : {true, false}) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(t.name) + (recorded ? "" : ", no file records"));
            std::string target = t.make();
            // Turns what is at the path into one string, so that a missing file and a directory
            // can be compared before and after like a file's bytes.
            auto contents = [&] {
                struct stat st;
                if (::stat(target.c_str(), &st) != 0) return std::string("missing");
                if (S_ISDIR(st.st_mode)) return std::string("directory");
                Bytes bytes = ReadFileBytes(target);
                return std::string(bytes.begin(), bytes.end());
            };
            std::string before = contents();
            ResetDrives(m);
            PutList(m, Disk6(m).Drive1, {a}, 0);
            // The image of a stays in the drive while the list names the target, and Modified
            // marks it as still to be written. So the session holds an image with a path it did
            // not come from.
            Disk6(m).Drive1.Playlist = {target};
            Disk6(m).Drive1.Modified = 1;
            ASSERT_EQ(FreezeSession(m, session), 0);
            if (!recorded) {
                Bytes file = WithDiskChunks(ReadFileBytes(session));
                // Counted from the back: the end mark's 2 bytes, then the cards chunk. records is
                // thus the end of the file records chunk, which is erased whole; the other chunks
                // keep their own CRCs and need no sealing.
                auto records = file.end() - 2 - kEarlierCardsChunk;
                file.erase(records - kFileRecordsChunk, records);
                WriteFileBytes(session, file);
            }
            ResetDrives(m);
            std::string restored = Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
            EXPECT_NE(restored.find("Disk image " + target +
                                    " is not the file the session saw: restored write-protected"),
                      std::string::npos)
                << restored;
            ASSERT_TRUE(Disk6(m).Drive1.HasDisk());
            EXPECT_EQ(Disk6(m).Drive1.Protect, 1);
            // Emptying the drive is the moment at which a modified image could go back to its
            // file. No message may speak of one, and the checks below look at the target and at
            // the two names a copy could take.
            std::string out = Captured([&] { Disk6(m).Drive1.FreePlaylist(m); });
            EXPECT_EQ(out.find("Disk image"), std::string::npos) << out;
            EXPECT_TRUE(contents() == before);
            EXPECT_FALSE(platform::PathExists(target + ".recovered"));
            EXPECT_FALSE(platform::PathExists(target + ".1.bak"));
        }
    }
}

} // namespace
