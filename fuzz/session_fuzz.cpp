// libFuzzer target: RestoreSession on arbitrary bytes must neither crash nor touch memory out of
// bounds, must leave the machine as it was when it refuses the file, and must leave drives the
// controller can run on. Each input is restored as it is, which its chunks' CRCs mostly refuse,
// and then with its CRCs made right, so that the chunks' readers see the mutations too.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/language_card.h"
#include "core/machine/machine.h"
#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "fuzz_support.h"

namespace {

// What a refused restore must not change: the memory, the registers, the drives and the cards.
std::vector<uint8_t> Snapshot(const Machine& m) {
    std::vector<uint8_t> s(m.memory.ram, m.memory.ram + sizeof m.memory.ram);
    s.insert(s.end(), m.memory.rom, m.memory.rom + sizeof m.memory.rom);
    // A restored session may leave out the language card, or put the Disk IIs elsewhere.
    if (const auto* card = LanguageCardOf(m))
        s.insert(s.end(), card->ram, card->ram + sizeof card->ram);
    s.insert(s.end(), {m.cpu.A, m.cpu.X, m.cpu.Y, m.cpu.SP, m.cpu.P, static_cast<uint8_t>(m.cpu.PC),
                       static_cast<uint8_t>(m.cpu.PC >> 8)});
    for (int slot = 1; slot <= 7; slot++) {
        const DiskII* disk = DiskIIInSlot(m, slot);
        if (!disk) continue;
        for (const SDrive* drive : {&disk->Drive1, &disk->Drive2}) {
            std::vector<uint8_t> nibbles = drive->ImageNibbles();
            s.insert(s.end(), nibbles.begin(), nibbles.end());
            s.push_back(static_cast<uint8_t>(drive->Playlist.size()));
        }
    }
    for (const auto& card : m.cards.card) {
        auto address = reinterpret_cast<uintptr_t>(card.get());
        for (size_t i = 0; i < sizeof address; i++)
            s.push_back(static_cast<uint8_t>(address >> (8 * i)));
    }
    return s;
}

void Restore(Machine& m, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> before = Snapshot(m);
    int result = RestoreSession(m, fuzz_support::WriteInput(m, bytes.data(), bytes.size()));
    if (result != 0 && Snapshot(m) != before) std::abort();
    fuzz_support::ExerciseAndDropDrives(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    std::vector<uint8_t> bytes(data, data + size);
    Restore(m, bytes);
    SealChunks(bytes);
    if (!std::equal(bytes.begin(), bytes.end(), data)) Restore(m, bytes);
    return 0;
}
