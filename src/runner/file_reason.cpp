/*
 * Tests a file by opening it and passes on the error text.
 */
#include "runner/file_reason.h"

#include <cstdint>

#include "core/platform/files.h"

std::string CannotRead(const std::string& path) {
    platform::File file;
    return file.OpenToRead(path, INT64_MAX);
}
