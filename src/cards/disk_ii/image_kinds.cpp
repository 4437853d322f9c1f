/*
 * Holds the table that ties each image kind to its recogniser, content check, reader and writer,
 * and the searches over it. RowOfFile reads the head of a file and takes the first row that
 * accepts it; ImageKindOfFile and ReadImageOfItsKind both build on that, so row order decides when
 * two recognisers would accept one file.
 */
#include "cards/disk_ii/image_kinds.h"

#include <cstdio>

#include "cards/disk_ii/image_file.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"

// The kinds known by their first bytes come before those known by their size.
const ImageKindRow ImageKinds[] = {
    {WozImage, "WOZ", ".woz (WOZ 1, 2 and 2.1)", IsWozImage, WozFileProblem, &SDrive::ReadWOZImage,
     WozFileContent},
    {TwoMgImage, "2MG", ".2mg, .2img (DOS order, ProDOS order or nibbles)", Is2MGImage,
     TwoMgFileProblem, &SDrive::Read2MGImage, TwoMgFileContent},
    {D13Image, "D13", ".d13 (35 tracks of 13 sectors, DOS 3.2)", IsD13ImageSize, nullptr,
     &SDrive::ReadD13Image, D13FileContent},
    {DskImage, "DSK", ".dsk, .do, .po (35 to 40 tracks of 16 sectors)", IsDskImageSize, nullptr,
     &SDrive::ReadDSKImage, DskFileContent},
    {NibImage, "NIB", ".nib (35 tracks of 6656 nibbles)", IsNibImageSize, nullptr,
     &SDrive::ReadNIBImage, NibFileContent},
};
const size_t ImageKindCount = sizeof ImageKinds / sizeof ImageKinds[0];

std::string ImageKindNames() {
    std::string names;
    // The separator goes before each name: none for the first row, " or " for the last, a comma
    // for those between.
    for (size_t k = 0; k < ImageKindCount; k++)
        names += (k == 0                   ? ""
                  : k + 1 < ImageKindCount ? ", "
                                           : " or ") +
                 std::string(ImageKinds[k].name);
    return names;
}

std::string ImageKindsHelp() {
    std::string help = "disk image kinds:\n";
    for (const ImageKindRow& row : ImageKinds) {
        // A row that needs more than 159 characters is cut there and loses its newline.
        char line[160];
        std::snprintf(line, sizeof line, "  %-22s %s\n", row.name, row.names);
        help += line;
    }
    return help;
}

const ImageKindRow* FindImageKind(int32_t kind) {
    for (const ImageKindRow& row : ImageKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

const ImageKindRow* RowOfFile(platform::File& file) {
    ImageHead head;
    head.size = file.Size();
    if (head.size < 0) return nullptr;
    int64_t got = file.ReadAt(0, head.bytes, sizeof head.bytes);
    // A failed read counts as 0 bytes and leaves the size valid, so a recogniser that looks at the
    // size alone, such as IsNibImageSize, can still accept the file.
    head.got = got > 0 ? static_cast<size_t>(got) : 0;
    for (const ImageKindRow& row : ImageKinds)
        if (row.recognised(head)) return &row;
    return nullptr;
}

int32_t ImageKindOfFile(platform::File& file) {
    const ImageKindRow* row = RowOfFile(file);
    return row ? row->kind : NoImage;
}

int ReadImageOfItsKind(Machine& m, SDrive& drive, platform::File& file, const std::string& path) {
    // The row is looked up afresh from the file, so the caller need not know the kind.
    const ImageKindRow* row = RowOfFile(file);
    return row ? (drive.*row->read)(m, file, path) : 1;
}
