// Why the runner cannot read a file, in the system's words.
#pragma once

#include <string>

// Empty when path is a readable regular file. Nothing else is opened: the open of a pipe could
// block for good.
std::string CannotRead(const std::string& path);
