// Which sector order a DSK image holds: its name's, its layout's, or the setting's.
#pragma once

#include <cstdint>
#include <string>

// The SkewArray row (0 DOS, 1 ProDOS) of the DSK image at path whose bytes are given: ProDOS
// order for a name ending in .po and DOS order for .do, whatever the setting; otherwise the
// order in which the image plainly holds a DOS 3.3 catalog (the chain of its catalog sectors
// from the VTOC at track 17) or, without a DOS VTOC, a ProDOS volume (its volume directory at
// block 2); otherwise `setting`.
int32_t DskSectorOrder(const std::string& path, const uint8_t* bytes, int64_t size,
                       int32_t setting);
