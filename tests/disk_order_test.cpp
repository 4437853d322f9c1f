// The sector order of a DSK image: from its name, from its layout, and from the setting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/sector_order.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

enum Layout {
    Empty,
    ProdosInProdosOrder,
    ProdosInDosOrder,
    DosCatalog,
    Both,
    BadVolume,
    DosChainInDosOrder,
    DosChainInProdosOrder
};

// A 35-track image holding a ProDOS volume directory at block 2 stored in `order` (0 DOS,
// 1 ProDOS), or a DOS 3.3 VTOC at track 17, or both; or a VTOC with the catalog chain a fresh
// INIT writes (track 17, sectors 15 down to 1, the last ending it) stored in one order.
std::vector<uint8_t> Image(Layout layout) {
    std::vector<uint8_t> bytes(35 * DskTrackBytes, 0);
    if (layout == ProdosInProdosOrder || layout == ProdosInDosOrder || layout == Both ||
        layout == BadVolume) {
        // Block 2's first half: ProDOS sector 4 of track 0, physical sector 8, which a DOS
        // order file stores as its sector 11.
        uint8_t* header = bytes.data() + (layout == ProdosInDosOrder ? 11 : 4) * 256;
        header[4] = 0xF0 | 7;
        std::memcpy(header + 5, "VOLUME1", 7);
        header[0x23] = layout == BadVolume ? 0x28 : 0x27;
        header[0x24] = 0x0D;
    }
    if (layout == DosChainInDosOrder || layout == DosChainInProdosOrder) {
        int order = layout == DosChainInProdosOrder ? 1 : 0;
        for (int sector = 15; sector >= 1; sector--) {
            int physical = 0; // DOS sector numbers are those of the file in DOS order
            while (SkewArray[0][physical] != sector)
                physical++;
            uint8_t* link = bytes.data() + 17 * DskTrackBytes + SkewArray[order][physical] * 256;
            link[1] = sector > 1 ? 17 : 0;
            link[2] = static_cast<uint8_t>(sector > 1 ? sector - 1 : 0);
        }
    }
    if (layout == DosCatalog || layout == Both || layout == DosChainInDosOrder ||
        layout == DosChainInProdosOrder) {
        uint8_t* vtoc = bytes.data() + 17 * DskTrackBytes;
        vtoc[1] = 17;
        vtoc[2] = 15;
        vtoc[3] = 3;
        vtoc[0x27] = 122;
        vtoc[0x34] = 35;
        vtoc[0x35] = 16;
        vtoc[0x36] = 0;
        vtoc[0x37] = 1;
    }
    return bytes;
}

struct OrderCase {
    const char* name;
    Layout layout;
    int32_t setting;
    int32_t order;
};

const OrderCase OrderCases[] = {
    {"/d/disk.po", Empty, 0, 1},               // the name decides
    {"/d/DISK.PO", ProdosInDosOrder, 0, 1},    // whatever the layout
    {"/d/disk.do", ProdosInProdosOrder, 1, 0}, // and whatever the setting
    {"/d/disk.dsk", ProdosInProdosOrder, 0, 1},
    {"/d/disk.dsk", ProdosInDosOrder, 1, 0},
    {"/d/disk", ProdosInProdosOrder, 0, 1},     // no extension: the layout still decides
    {"/d/disk.po.dsk", ProdosInDosOrder, 1, 0}, // only the last extension is the name's
    {"/d.po/disk", ProdosInDosOrder, 1, 0},     // a directory's name is not the file's
    {"/d/disk.dsk", Both, 0, 0},                // a DOS catalog too: ambiguous, the setting
    {"/d/disk.dsk", Both, 1, 1},
    {"/d/disk.dsk", DosCatalog, 1, 1},
    {"/d/disk.dsk", DosCatalog, 0, 0},
    {"/d/disk.dsk", Empty, 0, 0},
    {"/d/disk.dsk", Empty, 1, 1},
    {"/d/disk.dsk", BadVolume, 0, 0}, // not a volume directory after all
    {"/d/disk.dsk", BadVolume, 1, 1},
    {"/d/disk.dsk", DosChainInDosOrder, 1, 0}, // a DOS catalog's chain decides
    {"/d/disk.dsk", DosChainInDosOrder, 0, 0},
    {"/d/disk.dsk", DosChainInProdosOrder, 0, 1},
    {"/d/disk.po", DosChainInDosOrder, 0, 1}, // the name still comes first
};

TEST(DskSectorOrder, NameThenLayoutThenSetting) {
    for (const OrderCase& c : OrderCases) {
        std::vector<uint8_t> bytes = Image(c.layout);
        EXPECT_EQ(
            DskSectorOrder(c.name, bytes.data(), static_cast<int64_t>(bytes.size()), c.setting),
            c.order)
            << c.name << " layout " << c.layout << " setting " << c.setting;
    }
}

class DskOrderLoadTest : public DiskTest {};

TEST_F(DskOrderLoadTest, LoadingRecordsTheOrderFound) {
    std::vector<uint8_t> bytes = PatternDsk(35, 3);
    for (const auto& [name, setting, row] :
         {std::tuple{"image.po", 0, 1}, {"image.do", 1, 0}, {"image.dsk", 1, 1}}) {
        m.diskSettings.sectorOrder = setting;
        ASSERT_EQ(Load(Disk6(m).Drive1, Make(bytes, name)), 0) << name;
        EXPECT_EQ(Disk6(m).Drive1.SkewRow, row) << name;
    }
    // A .dsk of a ProDOS volume in ProDOS order, with the setting on DOS order.
    m.diskSettings.sectorOrder = 0;
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(Image(ProdosInProdosOrder), "volume.dsk")), 0);
    EXPECT_EQ(Disk6(m).Drive1.SkewRow, 1);
}

} // namespace
