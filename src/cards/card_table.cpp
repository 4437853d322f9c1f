// The cards there are: one row each. A new card is its own file and one row here.
#include "cards/disk_ii/disk_card.h"
#include "cards/language_card.h"
#include "cards/mockingboard/mockingboard.h"
#include "core/machine/card.h"

std::unique_ptr<Card> MakeHardDiskCard(); // hard_disk/hard_disk.cpp

const CardKind CardKinds[] = {
    {"language-card", 0, MakeLanguageCard, -1, "Language card", "language card"},
    {"disk-ii", 6, MakeDiskIICard, 6, "Disk II", "Disk II"},
    {"hard-disk", -1, MakeHardDiskCard, -1, "Hard disk", "hard disk"},
    {"mockingboard", 4, MakeMockingboard, -1, "Mockingboard", "Mockingboard"},
};
const size_t CardKindCount = std::size(CardKinds);
