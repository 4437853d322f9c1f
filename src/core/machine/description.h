// The description of a machine: its model, processor, RAM, firmware files and the card of each
// slot. A Machine is built from one; the command lines, the slots file and the configuration
// window fill one, and ApplyDescription gives it to a machine that runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/machine/card.h"

struct Machine;

enum class MachineModel : uint8_t { AppleIIPlus };
enum class ProcessorKind : uint8_t { Nmos6502, Cmos65C02 };

// The firmware files by name, found in the ROM directory (platform::RomDirectory).
struct FirmwareFiles {
    std::string main = "Apple2.rom";          // $C000-$FFFF
    std::string characters = "character.rom"; // the character generator
    bool operator==(const FirmwareFiles&) const = default;
};

inline constexpr int SmallRamKiB = 48; // no language card
inline constexpr int FullRamKiB = 64;  // the language card in slot 0

struct MachineDescription {
    MachineModel model = MachineModel::AppleIIPlus;
    ProcessorKind processor = ProcessorKind::Nmos6502;
    int ramKiB = FullRamKiB; // SmallRamKiB or FullRamKiB
    FirmwareFiles firmware;
    // The card of slots 1-7 by its name in the card table, "" none. Slot 0's card follows from
    // ramKiB: cards[0] is not looked at.
    SlotLayout cards;
    bool operator==(const MachineDescription&) const = default;
};

// The slots whose card this run chose (RunChoices), each with the card the settings gave it,
// which is what the slots file keeps.
struct RunOnlyCards {
    uint8_t which = 0; // a bit a slot
    SlotLayout saved;
};

// The ][+ as it comes: 64 KiB, a 6502, the firmware files above and the card table's default
// slots.
MachineDescription DefaultDescription();

// Whether a kind of card goes in slots 1-7 (the language card goes in slot 0 only).
bool GoesInSlots(const CardKind& kind);
// The card of slot 0 with 64 KiB of RAM.
const CardKind& SlotZeroCard();
// The names of the cards slots 1-7 take, "a, b, c".
std::string SlotCardNames();
// Lines of --help from the card table: a card's name, what it is, its default slot.
std::string CardsHelp();

// The card of every slot, slot 0's included, and the description those cards give over d
// (64 KiB when slot 0 holds the language card).
SlotLayout CardsOf(const MachineDescription& d);
MachineDescription WithCards(MachineDescription d, const SlotLayout& cards);

// Moves the card of that kind (null: none) to the slot of the layout: out of every slot that has
// one, so that the layout has that one (the configuration window's move of a card).
void PlaceCard(SlotLayout& layout, int slot, const CardKind* kind);
// Takes the card of that kind out, or puts it in: in its default slot, else the first empty one
// from 1 up (none: it stays out); false when it stays out.
bool SetCardIn(MachineDescription& d, const CardKind& kind, bool in);

// The machine as it is now.
MachineDescription DescribeMachine(const Machine& m);
// Gives the machine the description: a card already in its slot stays as it is, the others are
// made (and reset) or taken out; names that are no card's leave their slot empty.
void ApplyDescription(Machine& m, const MachineDescription& d);
// A description the user chose (the configuration window): applied, and from then on the
// machine's cards are what the slots file keeps, this run's own included.
void ChangeDescription(Machine& m, const MachineDescription& d);
// The same through SetCardIn of the machine's description, for the card of that name.
bool SetCardIn(Machine& m, const std::string& name, bool in);
// The layout the slots file keeps: the machine's, but for this run's own cards.
SlotLayout SavedCards(const Machine& m);

// The cards and RAM chosen on a command line for one run (--slot N=NAME, --ram KIB), over what
// the settings give; the slots file does not keep them.
struct RunChoices {
    std::optional<std::string> card[8]; // slots 1-7: a card's name, "" none
    int ramKiB = 0;                     // 0: as the settings give it

    // "N=NAME" or "N=" (the slot empty). "" when taken, else what is wrong: a slot that is not
    // 1-7, a name that is no card's, a slot or a card chosen twice.
    std::string ChooseSlot(const std::string& text);
    // "48" or "64"; "" when taken, else what is wrong.
    std::string ChooseRam(const std::string& text);
    // The description d with these choices over it: a card chosen moves from the slot d had it.
    MachineDescription Over(MachineDescription d) const;
};
// The machine's description with the choices over it; the slots they change are this run's own.
void ApplyRunChoices(Machine& m, const RunChoices& choices);
