/*
 * Checks what Degel still restores from a session file that was cut short, altered or made to name
 * another disk image. The fixture freezes a known machine with Gel, keeps the bytes and works out
 * where each chunk and drive record starts. The table test damages a fresh copy per case, gives
 * the machine a different state, restores, and compares with the states captured before the
 * freeze. The other tests look at the trace lines, the head position and the write protection of
 * an image whose path leads to a different file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/session/session.h"
#include "session_fixtures.h"

namespace {

using namespace session_test;

// Offsets in the session written by the fixture: drive 1 holds a 35-track DSK with one list
// entry, drive 2 a NIB with one.
struct Layout {
    // Offsets count from the start of the file. A chunk's offset is that of its 6-byte head, 2
    // bytes of kind and version and 4 of length. The image offsets lie just past the 4-byte image
    // size, the path offsets on the 4-byte length before the text.
    size_t machine, disk, record1, image1, path1, record2, image2, path2, files, cards, endMark;
};

// Stores value lowest byte first, as the file does, without changing the file's size; at + 3 has
// to lie inside the buffer, as nothing is checked here. Put32(f, l.path1, 5000) writes 88 13 00
// 00.
void Put32(Bytes& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++)
        file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

enum class Drive { Restored, Empty };

struct DamageCase {
    const char* name;
    // Works in place on a copy of the good bytes. The offsets describe the undamaged file, so they
    // hold only until something before them is inserted or removed.
    std::function<void(Bytes&, const Layout&)> damage;
    bool machineRestored;
    Drive drive1, drive2;
};

// size is the number of bytes kept: a cut at l.disk leaves the whole machine chunk and nothing of
// the disk chunk.
void CutAt(Bytes& file, size_t size) {
    file.resize(size);
}

// The machine needs all of its 98335 bytes: a length of 98334 is refused, while 0xFFFFFFFF passes
// and merely hides the chunks behind it. For the drives it matters whether the end of record 1 can
// still be found: a wrong size, list count or path length there costs drive 2 as well, a bad value
// such as track count 34 costs drive 1 alone. Numbers added to record1 pick a field: 9 is the
// position, 13 the image kind, 14 the track count, 15 the track length, 21 the list count.
const DamageCase kCases[] = {
    // Cut at chunk boundaries and inside fields.
    {"empty file", [](Bytes& f, const Layout&) { CutAt(f, 0); }, false, Drive::Empty, Drive::Empty},
    {"inside the first chunk's kind", [](Bytes& f, const Layout&) { CutAt(f, 1); }, false,
     Drive::Empty, Drive::Empty},
    {"inside the header length", [](Bytes& f, const Layout&) { CutAt(f, 4); }, false, Drive::Empty,
     Drive::Empty},
    {"inside the header text", [](Bytes& f, const Layout&) { CutAt(f, 12); }, false, Drive::Empty,
     Drive::Empty},
    {"inside the format version", [](Bytes& f, const Layout& l) { CutAt(f, l.machine - 2); }, false,
     Drive::Empty, Drive::Empty},
    {"after the header", [](Bytes& f, const Layout& l) { CutAt(f, l.machine); }, false,
     Drive::Empty, Drive::Empty},
    {"inside the machine length", [](Bytes& f, const Layout& l) { CutAt(f, l.machine + 3); }, false,
     Drive::Empty, Drive::Empty},
    {"inside the registers", [](Bytes& f, const Layout& l) { CutAt(f, l.machine + 6 + 5); }, false,
     Drive::Empty, Drive::Empty},
    {"inside the memory", [](Bytes& f, const Layout& l) { CutAt(f, l.machine + 6 + 30000); }, false,
     Drive::Empty, Drive::Empty},
    {"inside the video word", [](Bytes& f, const Layout& l) { CutAt(f, l.disk - 1); }, false,
     Drive::Empty, Drive::Empty},
    {"after the machine", [](Bytes& f, const Layout& l) { CutAt(f, l.disk); }, true, Drive::Empty,
     Drive::Empty},
    {"after the slot", [](Bytes& f, const Layout& l) { CutAt(f, l.disk + 7); }, true, Drive::Empty,
     Drive::Empty},
    {"inside drive 1's fields", [](Bytes& f, const Layout& l) { CutAt(f, l.record1 + 10); }, true,
     Drive::Empty, Drive::Empty},
    {"inside drive 1's image size", [](Bytes& f, const Layout& l) { CutAt(f, l.image1 - 2); }, true,
     Drive::Empty, Drive::Empty},
    {"inside drive 1's image", [](Bytes& f, const Layout& l) { CutAt(f, l.image1 + 1000); }, true,
     Drive::Empty, Drive::Empty},
    {"inside drive 1's path length", [](Bytes& f, const Layout& l) { CutAt(f, l.path1 + 2); }, true,
     Drive::Empty, Drive::Empty},
    {"inside drive 1's path", [](Bytes& f, const Layout& l) { CutAt(f, l.path1 + 6); }, true,
     Drive::Empty, Drive::Empty},
    {"after drive 1", [](Bytes& f, const Layout& l) { CutAt(f, l.record2); }, true, Drive::Restored,
     Drive::Empty},
    {"inside drive 2's image", [](Bytes& f, const Layout& l) { CutAt(f, l.image2 + 5); }, true,
     Drive::Restored, Drive::Empty},
    {"inside drive 2's path", [](Bytes& f, const Layout& l) { CutAt(f, l.files - 1); }, true,
     Drive::Restored, Drive::Empty},
    // Without what the session saw of the files, each file holds its image as restored.
    {"without the file records", [](Bytes& f, const Layout& l) { CutAt(f, l.files); }, true,
     Drive::Restored, Drive::Restored},
    {"inside the file records", [](Bytes& f, const Layout& l) { CutAt(f, l.files + 30); }, true,
     Drive::Restored, Drive::Restored},
    {"without the cards", [](Bytes& f, const Layout& l) { CutAt(f, l.cards); }, true,
     Drive::Restored, Drive::Restored},
    {"without the end mark", [](Bytes& f, const Layout& l) { CutAt(f, l.endMark); }, true,
     Drive::Restored, Drive::Restored},
    {"inside the end mark", [](Bytes& f, const Layout& l) { CutAt(f, l.endMark + 1); }, true,
     Drive::Restored, Drive::Restored},

    // Chunk lengths.
    {"header length beyond the file", [](Bytes& f, const Layout&) { Put32(f, 2, 0xFFFFFFFF); },
     false, Drive::Empty, Drive::Empty},
    {"header text longer than its chunk", [](Bytes& f, const Layout&) { Put32(f, 2, 5); }, false,
     Drive::Empty, Drive::Empty},
    {"header text without its NUL", [](Bytes& f, const Layout& l) { f[l.machine - 6] = 'x'; },
     false, Drive::Empty, Drive::Empty},
    {"machine length one short", [](Bytes& f, const Layout& l) { Put32(f, l.machine + 2, 98334); },
     false, Drive::Empty, Drive::Empty},
    {"machine length beyond the file",
     [](Bytes& f, const Layout& l) { Put32(f, l.machine + 2, 0xFFFFFFFF); }, true, Drive::Empty,
     Drive::Empty},
    {"disk length shorter than its records",
     [](Bytes& f, const Layout& l) { Put32(f, l.disk + 2, 10); }, true, Drive::Empty, Drive::Empty},
    {"disk chunk of another slot", [](Bytes& f, const Layout& l) { f[l.disk + 6] = 5; }, true,
     Drive::Empty, Drive::Empty},

    // Drive 1's sizes and counts: its extent is lost, so drive 2 cannot be found either.
    {"absurd image size", [](Bytes& f, const Layout& l) { Put32(f, l.image1 - 4, 0xFFFFFFFF); },
     true, Drive::Empty, Drive::Empty},
    {"image size one short",
     [](Bytes& f, const Layout& l) { Put32(f, l.image1 - 4, 35 * 6108 - 1); }, true, Drive::Empty,
     Drive::Empty},
    {"no image flag over an image", [](Bytes& f, const Layout& l) { f[l.record1 + 19] = 0; }, true,
     Drive::Empty, Drive::Empty},
    {"list of 65535 entries",
     [](Bytes& f, const Layout& l) { f[l.record1 + 21] = f[l.record1 + 22] = 0xFF; }, true,
     Drive::Empty, Drive::Empty},
    {"list of 101 entries", [](Bytes& f, const Layout& l) { f[l.record1 + 21] = 101; }, true,
     Drive::Empty, Drive::Empty},
    {"list longer than its paths", [](Bytes& f, const Layout& l) { f[l.record1 + 21] = 2; }, true,
     Drive::Empty, Drive::Empty},
    {"path length 0", [](Bytes& f, const Layout& l) { Put32(f, l.path1, 0); }, true, Drive::Empty,
     Drive::Empty},
    {"path length 5000", [](Bytes& f, const Layout& l) { Put32(f, l.path1, 5000); }, true,
     Drive::Empty, Drive::Empty},
    {"absurd path length", [](Bytes& f, const Layout& l) { Put32(f, l.path1, 0xFFFFFFFF); }, true,
     Drive::Empty, Drive::Empty},

    // Drive 1's rules, its extent intact: drive 2 is still restored.
    {"track length 1", [](Bytes& f, const Layout& l) { Put32(f, l.record1 + 15, 1); }, true,
     Drive::Empty, Drive::Restored},
    {"track count 0", [](Bytes& f, const Layout& l) { f[l.record1 + 14] = 0; }, true, Drive::Empty,
     Drive::Restored},
    {"track count 34", [](Bytes& f, const Layout& l) { f[l.record1 + 14] = 34; }, true,
     Drive::Empty, Drive::Restored},
    {"track count not matching the size", [](Bytes& f, const Layout& l) { f[l.record1 + 14] = 36; },
     true, Drive::Empty, Drive::Restored},
    {"NIB kind with DSK tracks", [](Bytes& f, const Layout& l) { f[l.record1 + 13] = 2; }, true,
     Drive::Empty, Drive::Restored},
    {"unknown image kind", [](Bytes& f, const Layout& l) { f[l.record1 + 13] = 7; }, true,
     Drive::Empty, Drive::Restored},
    {"position at the track length",
     [](Bytes& f, const Layout& l) { Put32(f, l.record1 + 9, 6108); }, true, Drive::Empty,
     Drive::Restored},
    {"negative position", [](Bytes& f, const Layout& l) { Put32(f, l.record1 + 9, 0xFFFFFFFF); },
     true, Drive::Empty, Drive::Restored},
    {"sector order row 3", [](Bytes& f, const Layout& l) { f[l.record1 + 20] = 3; }, true,
     Drive::Empty, Drive::Restored},
    {"last phase 4", [](Bytes& f, const Layout& l) { f[l.record1 + 4] = 4; }, true, Drive::Empty,
     Drive::Restored},
    {"record of drive 3", [](Bytes& f, const Layout& l) { f[l.record1] = 3; }, true, Drive::Empty,
     Drive::Restored},
    {"list index past the list", [](Bytes& f, const Layout& l) { f[l.record1 + 23] = 1; }, true,
     Drive::Empty, Drive::Restored},
    {"path without its NUL", [](Bytes& f, const Layout& l) { f[l.record2 - 1] = 'x'; }, true,
     Drive::Empty, Drive::Restored},
    {"path with a NUL inside", [](Bytes& f, const Layout& l) { f[l.path1 + 5] = 0; }, true,
     Drive::Empty, Drive::Restored},
    {"NIB of 40 tracks", [](Bytes& f, const Layout& l) { f[l.record2 + 14] = 40; }, true,
     Drive::Restored, Drive::Empty},
};

class DamagedSessionTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetDrives(m);
        a = MakeDsk(dir, "a.dsk", 35, 1);
        n = MakeNib(dir, "n.nib", 2);
        aBytes = ReadFileBytes(a);
        nBytes = ReadFileBytes(n);
        // PrepareRestore uses seed 0x40 instead, so registers, memory or cycle counts that were
        // not restored show up in the comparison.
        SetMachine(m, 0x10);
        PutList(m, m.disk.Drive1, {a}, 0);
        m.disk.Drive1.HalfTrack = 20;
        // A modified image is due to be written to its file when it leaves the drive, so the later
        // check that both files keep their bytes has something to catch.
        m.disk.Drive1.Modified = 1;
        PutList(m, m.disk.Drive2, {n}, 0);
        m.disk.Drive2.Modified = 1;
        saved = CaptureMachine(m);
        drive1 = CaptureDrive(m.disk.Drive1);
        drive2 = CaptureDrive(m.disk.Drive2);
        ASSERT_EQ(Gel(m, session), 0);
        good = ReadFileBytes(session);

        // The header is a 6-byte head, the text, and 6 more bytes, the first of which is the
        // text's NUL.
        layout.machine = 6 + std::strlen(GelPrologue) + 6;
        // The machine's payload is 23 bytes of registers and cycle counts, 65536 + 16384 + 16384
        // of memory and 8 of flags, 98335 together.
        layout.disk = layout.machine + 6 + 98335;
        layout.record1 = layout.disk + 8;
        // 26 fixed bytes, then the 4-byte image size that a record has only when the drive holds
        // an image.
        layout.image1 = layout.record1 + 30;
        layout.path1 = layout.image1 + 35 * 6108;
        // Length field, text and NUL. The offsets from here on depend on how long the temporary
        // directory's path is.
        layout.record2 = layout.path1 + 4 + a.size() + 1;
        layout.image2 = layout.record2 + 30;
        layout.path2 = layout.image2 + 35 * 6656;
        layout.files = layout.path2 + 4 + n.size() + 1;
        layout.cards = layout.files + 6 + 2 * 26;
        // The payload length is taken from the file itself, low two bytes only, which is enough
        // below 65536.
        layout.endMark = layout.cards + 6 + (good[layout.cards + 2] | good[layout.cards + 3] << 8);
        // Tests the sums above against the real file: only the two-byte end mark may remain. If
        // the format grows, this fails before a case damages the wrong byte.
        ASSERT_EQ(layout.endMark + 2, good.size());
    }

    // The machine and both drives as before a restore: a different state, drives empty.
    void PrepareRestore() {
        SetMachine(m, 0x40);
        ResetDrives(m);
    }

    TempDir dir;
    std::string session = dir.File("state.frz");
    std::string a, n;
    Bytes aBytes, nBytes, good;
    MachineState saved;
    DriveState drive1, drive2;
    Layout layout;
};

TEST_F(DamagedSessionTest, EachRestoresWhatPassesItsChecksWithoutTouchingTheFiles) {
    for (const DamageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Starting from good again keeps the damage of one case out of the next.
        Bytes file = good;
        c.damage(file, layout);
        WriteFileBytes(session, file);
        PrepareRestore();
        MachineState before = CaptureMachine(m);
        // Without a whole machine state the file is refused with its reason (2).
        std::string out =
            Captured([&] { EXPECT_EQ(Degel(m, session), c.machineRestored ? 0 : 2); });

        // Two results are allowed, the whole frozen state or the untouched one, and no mixture
        // such as new registers over old memory.
        EXPECT_TRUE(CaptureMachine(m) == (c.machineRestored ? saved : before));
        // drive1 is the fixture's capture of the frozen drive, c.drive1 the outcome the case
        // expects.
        for (auto [drive, state, expected] : {std::tuple{&m.disk.Drive1, &drive1, c.drive1},
                                              std::tuple{&m.disk.Drive2, &drive2, c.drive2}}) {
            if (expected == Drive::Restored) {
                EXPECT_TRUE(CaptureDrive(*drive) == *state) << "drive " << drive->Number;
            } else {
                EXPECT_TRUE(DriveEmpty(*drive)) << "drive " << drive->Number;
                // An emptied drive has to keep its own number, even after a record that claimed to
                // be drive 3.
                EXPECT_EQ(drive->Number, drive == &m.disk.Drive1 ? 1 : 2);
            }
        }
        // The restored images are marked modified, yet the restore itself must write nothing.
        EXPECT_EQ(ReadFileBytes(a), aBytes);
        EXPECT_EQ(ReadFileBytes(n), nBytes);
    }
}

// Two kinds of damage, each with its own line: drive 1 breaks a rule with sector order row 3,
// while drive 2's record ends right after its image size, with no byte of the image left. The
// header is whole, so its version line comes first.
TEST_F(DamagedSessionTest, DamagedDriveRecordLeavesATraceLine) {
    Bytes file = good;
    file[layout.record1 + 20] = 3;
    CutAt(file, layout.image2);
    WriteFileBytes(session, file);
    PrepareRestore();
    std::string out = Captured([&] { Degel(m, session); });
    EXPECT_EQ(out, "Version fichier Tarvelin = :101\n"
                   "Degel: drive 1 record damaged, drive left empty\n"
                   "Degel: drive 2 record damaged, drive left empty\n");
}

// A head position out of range is pulled back instead of costing the drive its disk, unlike last
// phase 4 in the table.
TEST_F(DamagedSessionTest, HeadBeyondTheImageStopsAtItsLastTrack) {
    Bytes file = good;
    file[layout.record1 + 2] = file[layout.record1 + 3] = 0xFF;
    WriteFileBytes(session, file);
    PrepareRestore();
    Captured([&] { Degel(m, session); });
    // There are two half tracks to a track, so the last of 35 tracks, number 34, lies at 34 * 2 =
    // 68.
    EXPECT_EQ(m.disk.Drive1.HalfTrack.load(), 68);
    ASSERT_TRUE(m.disk.Drive1.HasDisk());
}

// A session edited to name a file the user never chose in this run: the file is not the one the
// session saw (nor, for a session that recorded nothing of it, one holding the image), so the
// image is restored write-protected and nothing is ever written to that path or beside it.
TEST_F(DamagedSessionTest, ModifiedImageIsNeverWrittenOverAFileThatIsNotItsImage) {
    struct Target {
        const char* name;
        std::function<std::string()> make;
    };
    // Chosen so that neither existing, nor size, nor format is enough to pass for the right file:
    // big.txt has the 35 * 4096 = 143360 bytes of a DSK, and other.dsk has the form of a.dsk but
    // other contents.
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
        {"another 35-track DSK", [&] { return MakeDsk(dir, "other.dsk", 35, 9); }},
        {"40-track DSK", [&] { return MakeDsk(dir, "forty.dsk", 40, 9); }},
        {"NIB image", [&] { return MakeNib(dir, "other.nib", 9); }},
        {"directory",
         [&] {
             ::mkdir(dir.File("folder").c_str(), 0755);
             return dir.File("folder");
         }},
        {"missing file", [&] { return dir.File("gone.dsk"); }},
    };
    // The second round removes the file records, so the restore has to decide without them.
    for (bool recorded : {true, false}) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(t.name) + (recorded ? "" : ", no file records"));
            std::string target = t.make();
            auto contents = [&] {
                struct stat st;
                if (::stat(target.c_str(), &st) != 0) return std::string("missing");
                if (S_ISDIR(st.st_mode)) return std::string("directory");
                Bytes bytes = ReadFileBytes(target);
                return std::string(bytes.begin(), bytes.end());
            };
            std::string before = contents();
            PrepareRestore();
            // Loads a.dsk, after which only the path in the list is swapped: the session then
            // holds a.dsk's image under the target's name. The list still has one entry, so
            // PlaylistSize stays right.
            PutList(m, m.disk.Drive1, {a}, 0);
            m.disk.Drive1.Playlist = {target};
            m.disk.Drive1.Modified = 1;
            ASSERT_EQ(Gel(m, session), 0);
            if (!recorded) {
                Bytes file = ReadFileBytes(session);
                // Counted from the end because the start depends on the path lengths: 2 bytes of
                // end mark, 211 of cards chunk, and before those the 58 bytes to remove.
                auto records = file.end() - 2 - kDefaultCardsChunk;
                file.erase(records - kFileRecordsChunk, records);
                WriteFileBytes(session, file);
            }
            PrepareRestore();
            std::string restored = Captured([&] { Degel(m, session); });
            EXPECT_NE(restored.find("Disk image " + target +
                                    " is not the file the session saw: restored write-protected"),
                      std::string::npos)
                << restored;
            ASSERT_TRUE(m.disk.Drive1.HasDisk());
            EXPECT_EQ(m.disk.Drive1.Protect, 1);
            // Unloading is the moment when a modified image would go to its file, so the write
            // protection has to hold here.
            std::string out = Captured([&] { m.disk.Drive1.FreePlaylist(m); });
            EXPECT_EQ(out.find("Disk image"), std::string::npos) << out;
            EXPECT_TRUE(contents() == before);
            EXPECT_FALSE(platform::PathExists(target + ".recovered"));
            EXPECT_FALSE(platform::PathExists(target + ".1.bak"));
        }
    }
}

} // namespace
