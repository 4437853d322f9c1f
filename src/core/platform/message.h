// Messages: a 32-bit code with named, typed fields, as the windows and file panels pass them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A four-character message code: MessageCode("vkfd").
constexpr uint32_t MessageCode(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

// A reference to a directory entry (a file chosen by the user), relative or absolute.
struct EntryRef {
    std::string path;

    // The full path of the entry: the directory it lies in resolved, the entry itself not
    // followed when it is a link.
    std::string FullPath() const;
};

class Message {
  public:
    explicit Message(uint32_t what = 0) : what(what) {}

    uint32_t what;

    void AddInt16(const std::string& name, int16_t value);
    void AddInt32(const std::string& name, int32_t value);
    void AddString(const std::string& name, const std::string& value);
    void AddRef(const std::string& name, const EntryRef& value);
    void AddPointer(const std::string& name, void* value);

    // Each gives the value at that index of the named field; false when there is none of
    // that type.
    bool FindInt16(const std::string& name, int16_t* out, int index = 0) const;
    bool FindInt32(const std::string& name, int32_t* out, int index = 0) const;
    bool FindString(const std::string& name, std::string* out, int index = 0) const;
    bool FindRef(const std::string& name, EntryRef* out, int index = 0) const;
    bool FindPointer(const std::string& name, void** out, int index = 0) const;

    // Number of values in the named field (0 when absent).
    int CountValues(const std::string& name) const;

  private:
    using Value = std::variant<int16_t, int32_t, std::string, EntryRef, void*>;

    template <typename T> void Add(const std::string& name, const T& value);
    template <typename T> bool Find(const std::string& name, int index, T* out) const;

    std::map<std::string, std::vector<Value>> fields_;
};

} // namespace platform
