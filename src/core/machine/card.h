// The cards in the machine's slots: one interface, and the table of the cards there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class File;
}
struct Machine;

// A card in slot n (0-7) answers at its I/O lines $C0n0-$C0nF + $80 ($C080 + 16n), may put a
// 256-byte ROM at $Cn00-$CnFF (slots 1-7), and may share $C800-$CFFF: an access to its $CnXX
// page selects its expansion ROM there, an access to $CFFF releases it. It drives the IRQ and
// NMI lines through SetInterruptLine.
class Card {
  public:
    virtual ~Card() = default;
    // The card's name in the card table, the slots file and frozen sessions.
    virtual const char* Name() const = 0;
    // $C080 + 16n + low; low is the address's low byte.
    virtual uint8_t ReadIO(Machine& m, uint8_t low) = 0;
    virtual void WriteIO(Machine& m, uint8_t low, uint8_t value) = 0;
    // The pages below are mapped in place, so each starts at a multiple of 256 (alignas(256)).
    // The card's $Cn00-$CnFF page, or null: the firmware image's bytes stay there (but see
    // CardKind::imagePage).
    virtual const uint8_t* SlotRom() const { return nullptr; }
    // The page the card shows as the machine is now (say, for the disk in a drive), before
    // SlotRom and the image page; null: none. Looked at again by ShowSlotPages.
    virtual const uint8_t* PageFor(const Machine&) const { return nullptr; }
    // The card's $C800-$CFFF (2048 bytes), or null.
    virtual const uint8_t* ExpansionRom() const { return nullptr; }
    // A card whose $Cn00-$CnFF holds registers instead of ROM: the reads and writes there reach
    // it (low is the address's low byte).
    virtual bool SlotPageIO() const { return false; }
    virtual uint8_t ReadSlotPage(Machine&, uint8_t) { return 0; }
    virtual void WriteSlotPage(Machine&, uint8_t, uint8_t) {}
    // A card with a sound of its own, mixed with the speaker's while sound plays: RunSound runs
    // it to the current cycle; EmitSound adds the speaker's period just ended (SpkSamples frames,
    // left then right) to `stereo`, and returns false when it had nothing to be heard.
    virtual bool HasSound() const { return false; }
    virtual void RunSound(Machine&) {}
    virtual bool EmitSound(Machine&, float* /*stereo*/) { return false; }
    // Power-on and the Reset key.
    virtual void Reset(Machine&) {}
    // The machine's start, before the processor's first reset: the card's start state.
    virtual void PowerOn(Machine&) {}
    // The machine's end: the card writes its images back and lets them go; false when a
    // write-back failed (each failure has had its alert).
    virtual bool Stop(Machine&) { return true; }
    // Whether the card wants the processor unpaced now (a disk turning, with Turbodisk on). On
    // the processor thread.
    virtual bool WantsUnpaced(const Machine&) const { return false; }
    // Whether the card holds a medium its slot ROM would boot from now.
    virtual bool HasBootMedium() const { return false; }
    // Memory as at power-on (the machine's start and Restart): a card that banks memory sets its
    // switches so.
    virtual void ResetMemory(Machine&) {}
    // A card that banks memory in maps its pages as its state says (see core/machine/memory.h);
    // called whenever the page tables are made again.
    virtual void MapMemory(Machine&) {}
    // A card with RAM the processor can bank in at $D000-$FFFF: the cell of address in its bank
    // `bank` (1 or 2, the two banks of $D000-$DFFF), or null.
    virtual uint8_t* BankCell(int /*bank*/, uint16_t /*address*/) { return nullptr; }
    // After each processor slice, with the cycles the slice added to the pacing counter.
    virtual void AfterSlice(Machine&, int64_t) {}
    // The card's own part of a frozen session, and its version. Cards whose state the session
    // holds elsewhere write nothing. LoadState gets what SaveState of that version wrote, on a
    // card not yet in its slot: it sets the card's own state only, and returns false when it
    // cannot take it, which fails the restore.
    virtual uint8_t StateVersion() const { return 0; }
    virtual std::vector<uint8_t> SaveState(const Machine&) const { return {}; }
    virtual bool LoadState(const Machine&, uint8_t /*version*/, const std::vector<uint8_t>& state) {
        return state.empty();
    }
    // A chunk (kind, version, body) of a session of an earlier build that held the card's state
    // outside the cards chunk (the Disk II of slot 6, the language card of slot 0); on a card not
    // yet in its slot, after LoadState. False when it cannot take it, which fails the restore.
    virtual bool LoadEarlierChunk(uint8_t /*kind*/, uint8_t /*version*/,
                                  const std::vector<uint8_t>& /*body*/) {
        return false;
    }
    // Before the machine is frozen (its state then written whole), and once a restore has put
    // every card in its slot.
    virtual void Freezing(Machine&) {}
    virtual void Restored(Machine&) {}
};

// The slots of a machine.
struct Slots {
    std::unique_ptr<Card> card[8]; // null: an empty slot
    uint8_t irq = 0, nmi = 0;      // one bit a slot: the card holds the line active
    int expansionOwner = -1;       // the slot whose ROM is at $C800-$CFFF, -1 none
    uint8_t pageIO = 0;            // one bit a slot: the card's SlotPageIO
    uint8_t sound = 0;             // one bit a slot: the card's HasSound
    // The cycle at which each card's IRQ line goes active by itself (a timer), and the first of
    // them; INT64_MAX none.
    int64_t irqAt[8] = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX,
                        INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    int64_t nextIrqAt = INT64_MAX;
};

// The table of cards: one row a kind of card.
struct CardKind {
    const char* name; // lower case words joined by "-"
    int defaultSlot;  // -1: not installed unless the slots file says so; 0: the slot 0 card
    std::unique_ptr<Card> (*make)();
    // The slot page of the firmware image that is the card's ROM (the images hold the Disk II's
    // boot ROM at $C600), -1 none: it shows in the card's slot, and nowhere without the card.
    int imagePage;
    const char* title = "";           // its name for people ("Disk II")
    const char* formerName = nullptr; // the name earlier builds wrote in slots files and sessions
};
extern const CardKind CardKinds[];
extern const size_t CardKindCount;
// The kind of that name, or of that former name; null none.
const CardKind* FindCardKind(const std::string& name);

// The card of each slot by its kind's name ("" an empty slot).
using SlotLayout = std::array<std::string, 8>;
SlotLayout DefaultSlotLayout();

// Puts a card in a slot (replacing what was there, which is reset no more) and shows the slots'
// ROM pages again; null empties the slot.
void InstallCard(Machine& m, int slot, std::unique_ptr<Card> card);
// Shows the ROM page of the card in the slot (1-7) in its $Cn00-$CnFF again (see Card::PageFor).
void ShowSlotPage(Machine& m, int slot);
// Shows the ROM page of every card in its slot's $Cn00-$CnFF (after the firmware was read), and
// the firmware image's $C800-$CFFF.
void CopyCardRoms(Machine& m);
// Installs the cards of a layout: a card already of its slot's kind stays, the others are made
// and reset; names not in the table leave their slot empty.
void InstallCards(Machine& m, const SlotLayout& layout);
// The machine's layout.
SlotLayout CurrentSlotLayout(const Machine& m);
// The slot of the card of that kind (by its name or former name), -1 none.
int SlotOfCard(const Machine& m, const std::string& name);

// Shows the expansion ROM of the card in slot at $C800-$CFFF, or the firmware image's bytes
// for -1; the card must have one.
void SelectExpansionRom(Machine& m, int slot);

// The card's interrupt request (IRQ) or non-maskable interrupt (NMI) line.
enum class InterruptLine { Irq, Nmi };
void SetInterruptLine(Machine& m, int slot, InterruptLine line, bool active);
// The card's IRQ line goes active at that cycle (INT64_MAX: no more), unless set before.
void ScheduleInterrupt(Machine& m, int slot, int64_t cycle);
// Sets the lines of the cards whose scheduled cycle is at or before `cycle`.
void ArriveInterrupts(Machine& m, int64_t cycle);

// The I/O lines $C080-$C0FF of the slots, for the machine's I/O table.
uint8_t ReadSlotIO(Machine& m, uint8_t low);
void WriteSlotIO(Machine& m, uint8_t low, uint8_t value);
// An access to $C100-$CFFF: expansion ROM selection and release; a read gives the byte there.
uint8_t ReadSlotSpace(Machine& m, uint16_t address);
void TouchSlotSpace(Machine& m, uint16_t address);
void WriteSlotSpace(Machine& m, uint16_t address, uint8_t value);
// Every card's AfterSlice and Reset, slot 0 first.
void CardsAfterSlice(Machine& m, int64_t cycles);
void ResetCards(Machine& m);
