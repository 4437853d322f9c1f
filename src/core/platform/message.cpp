/*
 * Keeps the fields of a message in a map from name to a list of typed values, and resolves the
 * paths of entry references. The typed Add and Find methods all go through two templates: one
 * appends to the list, the other looks up by name, index and exact type. An index therefore counts
 * values in the order they were added under that name.
 */
#include "core/platform/message.h"

#include <filesystem>

namespace platform {

std::string EntryRef::FullPath() const {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error) return path;
    // Only the parent is resolved, and it need not exist. If "/a/link" leads to "/data", then
    // "/a/link/x.dsk" gives "/data/x.dsk", even when x.dsk is itself a link.
    fs::path directory = fs::weakly_canonical(absolute.parent_path(), error);
    if (error) return absolute.string();
    return (directory / absolute.filename()).string();
}

template <typename T> void Message::Add(const std::string& name, const T& value) {
    fields_[name].emplace_back(std::in_place_type<T>, value);
}

template <typename T> bool Message::Find(const std::string& name, int index, T* out) const {
    auto field = fields_.find(name);
    if (field == fields_.end() || index < 0 || index >= static_cast<int>(field->second.size()))
        return false;
    // Types are not converted: a value added as 32 bits is not found by FindInt16, however small
    // it is. On failure *out is left as it was.
    const T* value = std::get_if<T>(&field->second[index]);
    if (!value) return false;
    *out = *value;
    return true;
}

void Message::AddInt16(const std::string& name, int16_t value) {
    Add(name, value);
}
void Message::AddInt32(const std::string& name, int32_t value) {
    Add(name, value);
}
void Message::AddString(const std::string& name, const std::string& value) {
    Add(name, value);
}
void Message::AddRef(const std::string& name, const EntryRef& value) {
    Add(name, value);
}
// Only the address is kept; the message never frees what it points to.
void Message::AddPointer(const std::string& name, void* value) {
    Add(name, value);
}

bool Message::FindInt16(const std::string& name, int16_t* out, int index) const {
    return Find(name, index, out);
}
bool Message::FindInt32(const std::string& name, int32_t* out, int index) const {
    return Find(name, index, out);
}
bool Message::FindString(const std::string& name, std::string* out, int index) const {
    return Find(name, index, out);
}
bool Message::FindRef(const std::string& name, EntryRef* out, int index) const {
    return Find(name, index, out);
}
bool Message::FindPointer(const std::string& name, void** out, int index) const {
    return Find(name, index, out);
}

int Message::CountValues(const std::string& name) const {
    auto field = fields_.find(name);
    return field == fields_.end() ? 0 : static_cast<int>(field->second.size());
}

} // namespace platform
