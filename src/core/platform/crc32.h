// CRC-32 (the reflected polynomial $EDB88320, as zip and WOZ files use it).
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32(const uint8_t* data, size_t size);
