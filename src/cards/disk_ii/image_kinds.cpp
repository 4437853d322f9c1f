#include "cards/disk_ii/image_kinds.h"

#include "cards/disk_ii/image_file.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"

const ImageKindRow ImageKinds[] = {
    {DskImage, IsDskImageSize, DskImageBytes, &SDrive::ReadDSKImage, DskFileContent},
    {NibImage, IsNibImageSize, NibImageFileBytes, &SDrive::ReadNIBImage, NibFileContent},
};
const size_t ImageKindCount = sizeof ImageKinds / sizeof ImageKinds[0];

const ImageKindRow* FindImageKind(int32_t kind) {
    for (const ImageKindRow& row : ImageKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

int32_t ImageKindOfSize(int64_t size) {
    for (const ImageKindRow& row : ImageKinds)
        if (row.recognised(size)) return row.kind;
    return NoImage;
}

int ReadImageOfItsKind(Machine& m, SDrive& drive, platform::File& file, const std::string& path) {
    const ImageKindRow* row = FindImageKind(ImageKindOfSize(file.Size()));
    return row ? (drive.*row->read)(m, file, path) : 1;
}
