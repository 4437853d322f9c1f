/*
 * Resolves a file's directory to its canonical path, and counts the values a message has under a
 * name, 0 for an unknown name.
 */
#include "platform/message.h"

#include <filesystem>

namespace platform {

std::string EntryRef::FullPath() const {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error) return path;
    fs::path directory = fs::weakly_canonical(absolute.parent_path(), error);
    if (error) return absolute.string();
    // The last component is not resolved, so a link keeps its own name.
    return (directory / absolute.filename()).string();
}

int Message::CountValues(const std::string& name) const {
    auto field = fields_.find(name);
    return field == fields_.end() ? 0 : static_cast<int>(field->second.size());
}

} // namespace platform
