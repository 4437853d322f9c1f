#include "core/config/slots_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/config/text_lines.h"
#include "core/machine/description.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/places.h"
#include "core/platform/safe_file.h"

namespace {
constexpr const char* kSlotsName = "tarvelin-slots";
constexpr int64_t kMaxSlotsFileBytes = 64 * 1024;
// The header the file is written with: the cards this program knows follow it.
constexpr std::string_view kHeaderStart = "# The card in each slot (";

std::string CardNames() {
    return SlotCardNames() + "; slot 0: " + SlotZeroCard().name;
}

// Whether the header of a file this program wrote (the names between its commas) names the
// kind, by its name or its former one.
bool WriterKnew(const std::string& names, const CardKind& kind) {
    return names.find(", " + std::string(kind.name) + ",") != std::string::npos ||
           (kind.formerName &&
            names.find(", " + std::string(kind.formerName) + ",") != std::string::npos);
}
} // namespace

std::string SlotsFilePath() {
    return platform::JoinPath(platform::UserSettingsDirectory(), kSlotsName);
}

namespace {
// What a slot gets when its line is left out.
std::string Kept(const SlotLayout& layout, int slot) {
    std::string name = "slot " + std::to_string(slot);
    return layout[slot].empty() ? name + " stays empty" : name + " keeps the " + layout[slot];
}
} // namespace

SlotLayout ParseSlotLayout(const std::string& text, std::vector<std::string>* problems) {
    SlotLayout layout = DefaultSlotLayout();
    int lineOfSlot[8] = {}; // the line that gave the slot its card, 0 none
    std::string writerKnew; // the cards the header of a file this program wrote names
    for (const TextLine& entry : TrimmedLines(text)) {
        int number = entry.number;
        const std::string& line = entry.text;
        if (line.compare(0, kHeaderStart.size(), kHeaderStart) == 0)
            writerKnew =
                ", " + line.substr(kHeaderStart.size(), line.find(')') - kHeaderStart.size()) + ",";
        if (line.empty() || line[0] == '#') continue;
        auto problem = [&](const std::string& why) {
            problems->push_back("line " + std::to_string(number) + ": " + why);
        };
        size_t equals = line.find('=');
        std::string key = Trimmed(line.substr(0, equals));
        if (equals == std::string::npos || key.size() != 5 || key.compare(0, 4, "slot") != 0 ||
            key[4] < '0' || key[4] > '7') {
            problem("not \"slotN = CARD\" with N from 0 to 7 (the cards: " + CardNames() + ")");
            continue;
        }
        int slot = key[4] - '0';
        std::string name = Trimmed(line.substr(equals + 1));
        if (lineOfSlot[slot]) {
            problem("slot " + std::to_string(slot) + " was given on line " +
                    std::to_string(lineOfSlot[slot]) + " already");
            continue;
        }
        const CardKind* kind = FindCardKind(name);
        if (!name.empty() && !kind) {
            problem("no card is named \"" + name + "\" (the cards: " + CardNames() + "); " +
                    Kept(layout, slot));
            continue;
        }
        if (kind && GoesInSlots(*kind) != (slot != 0)) {
            problem("the " + std::string(kind->name) +
                    (slot ? " goes in slot 0 only" : " goes in slots 1-7 only") + "; " +
                    Kept(layout, slot));
            continue;
        }
        // Naming a card moves it from a slot that has it by default (no line gave it); cards of
        // one kind that lines give are each in their slot (two Disk IIs, say).
        for (int other = 0; other < 8; other++)
            if (kind && other != slot && !lineOfSlot[other] && FindCardKind(layout[other]) == kind)
                layout[other].clear();
        layout[slot] = kind ? kind->name : "";
        lineOfSlot[slot] = number;
    }
    // A file written by a build that knew no such card left its default slot empty only for
    // that: the card goes in as it would without the file, where the slot is still free.
    if (!writerKnew.empty())
        for (size_t i = 0; i < CardKindCount; i++) {
            const CardKind& kind = CardKinds[i];
            std::string name = kind.name;
            if (kind.defaultSlot < 0 || WriterKnew(writerKnew, kind) ||
                std::find(layout.begin(), layout.end(), name) != layout.end() ||
                !layout[kind.defaultSlot].empty())
                continue;
            layout[kind.defaultSlot] = name;
        }
    return layout;
}

std::string FormatSlotLayout(const SlotLayout& layout) {
    std::string names;
    for (size_t i = 0; i < CardKindCount; i++)
        names += (i ? ", " : "") + std::string(CardKinds[i].name);
    std::string text =
        std::string(kHeaderStart) + names + "); nothing after = leaves the slot empty.\n";
    for (int slot = 0; slot < 8; slot++)
        text += "slot" + std::to_string(slot) + " = " + layout[slot] + "\n";
    return text;
}

SlotLayout LoadSlotLayout(const std::string& path, std::vector<std::string>* problems) {
    std::vector<uint8_t> bytes;
    if (std::string problem = platform::ReadWholeRegularFile(path, kMaxSlotsFileBytes, &bytes);
        !problem.empty()) {
        if (platform::PathExists(path)) problems->push_back(path + ": " + problem);
        return DefaultSlotLayout();
    }
    std::vector<std::string> found;
    SlotLayout layout = ParseSlotLayout(std::string(bytes.begin(), bytes.end()), &found);
    for (const std::string& problem : found)
        problems->push_back(path + ", " + problem);
    return layout;
}

bool SaveSlotLayout(const std::string& path, const SlotLayout& layout, std::string* error) {
    std::string text = FormatSlotLayout(layout);
    return platform::ReplaceFileContent(path, text.data(), text.size(), error);
}

void InstallSlotsFile(Machine& m) {
    std::vector<std::string> problems;
    SlotLayout layout = LoadSlotLayout(SlotsFilePath(), &problems);
    for (const std::string& problem : problems)
        platform::ShowAlert("Slots", problem, "OK");
    ApplyDescription(m, WithCards(DescribeMachine(m), layout));
}

int SaveSlotsFile(Machine& m) {
    std::string path = SlotsFilePath();
    SlotLayout layout = SavedCards(m);
    std::vector<std::string> problems;
    // A file that gives the layout already is left as it is, with its comments and its lines
    // left out.
    if (platform::FileSize(path) >= 0 && LoadSlotLayout(path, &problems) == layout) return 0;
    std::string error;
    if (SaveSlotLayout(path, layout, &error)) return 0;
    platform::ShowAlert(
        "Slots", "The slot layout could not be saved in " + path + " (" + error + ").", "OK");
    return 1;
}
