/*
 * Maps addresses to names and names to addresses in two layers: the labels loaded for the program,
 * and the built-in ones from the table below and the firmware's label text. Label text for either
 * layer goes through ParseLabels, which checks it line by line. Lookups try the program's layer
 * first, so a loaded label hides a built-in one with the same address or name. Names are keyed in
 * upper case, which makes a search by name ignore case, while the name shown for an address keeps
 * its spelling.
 */
#include "core/debugger/symbols.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/machine/builtin_firmware.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"

namespace {

struct Name {
    uint16_t address;
    const char* name;
};

// The ][+ names of the monitor's zero page and vectors, the soft switches and the firmware's
// entry points, as the published listings and reference manuals call them.
constexpr Name PlusNames[] = {
    {0x0020, "WNDLFT"},   {0x0021, "WNDWDTH"}, {0x0022, "WNDTOP"},  {0x0023, "WNDBTM"},
    {0x0024, "CH"},       {0x0025, "CV"},      {0x0026, "GBASL"},   {0x0027, "GBASH"},
    {0x0028, "BASL"},     {0x0029, "BASH"},    {0x002A, "BAS2L"},   {0x002B, "BAS2H"},
    {0x002C, "H2"},       {0x002D, "V2"},      {0x002E, "MASK"},    {0x0030, "COLOR"},
    {0x0031, "MODE"},     {0x0032, "INVFLG"},  {0x0033, "PROMPT"},  {0x0034, "YSAV"},
    {0x0035, "YSAV1"},    {0x0036, "CSWL"},    {0x0037, "CSWH"},    {0x0038, "KSWL"},
    {0x0039, "KSWH"},     {0x003A, "PCL"},     {0x003B, "PCH"},     {0x003C, "A1L"},
    {0x003D, "A1H"},      {0x003E, "A2L"},     {0x003F, "A2H"},     {0x0040, "A3L"},
    {0x0041, "A3H"},      {0x0042, "A4L"},     {0x0043, "A4H"},     {0x0045, "ACC"},
    {0x0046, "XREG"},     {0x0047, "YREG"},    {0x0048, "STATUS"},  {0x0049, "SPNT"},
    {0x004E, "RNDL"},     {0x004F, "RNDH"},    {0x03F0, "BRKV"},    {0x03F2, "SOFTEV"},
    {0x03F4, "PWREDUP"},  {0x03F8, "USRADR"},  {0x03FB, "NMIVEC"},  {0x03FE, "IRQLOC"},
    {0xC000, "KBD"},      {0xC010, "KBDSTRB"}, {0xC020, "TAPEOUT"}, {0xC030, "SPKR"},
    {0xC040, "STROBE"},   {0xC050, "TXTCLR"},  {0xC051, "TXTSET"},  {0xC052, "MIXCLR"},
    {0xC053, "MIXSET"},   {0xC054, "LOWSCR"},  {0xC055, "HISCR"},   {0xC056, "LORES"},
    {0xC057, "HIRES"},    {0xC058, "CLRAN0"},  {0xC059, "SETAN0"},  {0xC05A, "CLRAN1"},
    {0xC05B, "SETAN1"},   {0xC05C, "CLRAN2"},  {0xC05D, "SETAN2"},  {0xC05E, "CLRAN3"},
    {0xC05F, "SETAN3"},   {0xC060, "TAPEIN"},  {0xC061, "PB0"},     {0xC062, "PB1"},
    {0xC063, "PB2"},      {0xC064, "PADDL0"},  {0xC065, "PADDL1"},  {0xC066, "PADDL2"},
    {0xC067, "PADDL3"},   {0xC070, "PTRIG"},   {0xF800, "PLOT"},    {0xF80E, "PLOT1"},
    {0xF819, "HLINE"},    {0xF828, "VLINE"},   {0xF832, "CLRSCR"},  {0xF836, "CLRTOP"},
    {0xF847, "GBASCALC"}, {0xF85F, "NXTCOL"},  {0xF864, "SETCOL"},  {0xF871, "SCRN"},
    {0xF88C, "INSDS1"},   {0xF88E, "INSDS2"},  {0xF8D0, "INSTDSP"}, {0xF941, "PRNTAX"},
    {0xF948, "PRBLNK"},   {0xF94A, "PRBL2"},   {0xF953, "PCADJ"},   {0xFA40, "IRQ"},
    {0xFA4C, "BREAK"},    {0xFA59, "OLDBRK"},  {0xFA62, "RESET"},   {0xFAA6, "PWRUP"},
    {0xFB1E, "PREAD"},    {0xFB2F, "INIT"},    {0xFB39, "SETTXT"},  {0xFB40, "SETGR"},
    {0xFB4B, "SETWND"},   {0xFB5B, "TABV"},    {0xFBC1, "BASCALC"}, {0xFBDD, "BELL1"},
    {0xFC22, "VTAB"},     {0xFC24, "VTABZ"},   {0xFC42, "CLREOP"},  {0xFC58, "HOME"},
    {0xFC70, "SCROLL"},   {0xFC9C, "CLREOL"},  {0xFC9E, "CLEOLZ"},  {0xFCA8, "WAIT"},
    {0xFCB4, "NXTA4"},    {0xFCBA, "NXTA1"},   {0xFD0C, "RDKEY"},   {0xFD1B, "KEYIN"},
    {0xFD35, "RDCHAR"},   {0xFD67, "GETLNZ"},  {0xFD6A, "GETLN"},   {0xFD6F, "GETLN1"},
    {0xFD8B, "CROUT1"},   {0xFD8E, "CROUT"},   {0xFDDA, "PRBYTE"},  {0xFDE3, "PRHEX"},
    {0xFDED, "COUT"},     {0xFDF0, "COUT1"},   {0xFE2C, "MOVE"},    {0xFE36, "VERIFY"},
    {0xFE80, "SETINV"},   {0xFE84, "SETNORM"}, {0xFE89, "SETKBD"},  {0xFE8B, "INPORT"},
    {0xFE93, "SETVID"},   {0xFE95, "OUTPORT"}, {0xFECD, "WRITE"},   {0xFEFD, "READ"},
    {0xFF2D, "PRERR"},    {0xFF3A, "BELL"},    {0xFF3F, "IOREST"},  {0xFF4A, "IOSAVE"},
    {0xFF59, "OLDRST"},   {0xFF65, "MON"},     {0xFF69, "MONZ"},    {0xFFA7, "GETNUM"},
};

std::string Upper(std::string text) {
    // The cast matters: toupper is undefined for a negative char other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "000803", "C:0803" or "$0803": a 16-bit address in hexadecimal.
bool ParseLabelAddress(std::string text, uint16_t& address) {
    // Drops one character and the colon, so "C:0803" leaves "0803"; a longer prefix fails the
    // digit test below.
    if (text.size() > 2 && text[1] == ':') text.erase(0, 2);
    if (!text.empty() && text[0] == '$') text.erase(0, 1);
    // strtoul alone would accept a sign, leading spaces or "0x", and stop quietly at a bad
    // character. The limit of six digits also keeps the value from overflowing.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    // Six digits can exceed 16 bits: "000803" is $0803, but "010803" is refused.
    if (value > 0xFFFF) return false;
    address = static_cast<uint16_t>(value);
    return true;
}

} // namespace

Symbols::Symbols() {
    // The table's names are already in upper case, as AddressOf needs its keys, so Upper is not
    // called; a new row must keep to that.
    for (const Name& name : PlusNames) {
        builtin_.emplace(name.address, name.name);
        builtinNames_.emplace(name.name, name.address);
    }
}

void Symbols::Add(uint16_t address, const std::string& name) {
    program_.emplace(address, name); // the first label of an address is the one shown
    // Assigned, not emplaced: a name defined again moves to the newer address, though the older
    // address can still show it.
    programNames_[Upper(name)] = address;
}

bool Symbols::LoadLabels(const std::string& text, std::string* error) {
    return ParseLabels(text, false, error);
}

void Symbols::AddFirmwareLabels(const Machine& m) {
    // The labels go with this very image, so a machine with another ROM gets none of them. With a
    // null error the message of a bad line is dropped.
    if (std::memcmp(m.memory.rom, BuiltinRom, sizeof m.memory.rom) == 0)
        ParseLabels(BuiltinRomLabels, true, nullptr);
}

bool Symbols::ParseLabels(const std::string& text, bool firmware, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); number++) {
        std::istringstream words(line);
        // rest is there to catch a word too many, which makes the line bad.
        std::string command, address, name, rest;
        if (!(words >> command)) continue; // a blank line
        uint16_t value = 0;
        // The tests run left to right, each relying on those before it: name[0] here and name[1]
        // below need the length test. "al 000803 .start" gives start at $0803.
        bool good = command == "al" && words >> address >> name && !(words >> rest) &&
                    ParseLabelAddress(address, value) && name.size() > 1 && name[0] == '.';
        if (!good) {
            if (error)
                *error = "line " + std::to_string(number) +
                         " is not a label line (al ADDRESS .name): '" + line + "'";
            // Parsing ends at the first bad line; the labels of the lines before it stay added.
            return false;
        }
        // Firmware labels are emplaced, which leaves existing entries alone, so they do not
        // replace the names from the constructor's table.
        if (!firmware)
            Add(value, name.substr(1));
        else if (name[1] != '@') // cheap local labels repeat from routine to routine
            builtin_.emplace(value, name.substr(1)),
                builtinNames_.emplace(Upper(name.substr(1)), value);
    }
    return true;
}

bool Symbols::LoadLabelFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string problem = platform::ReadWholeRegularFile(path, 16 << 20, &bytes);
    // An empty string from the reader means success.
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    return LoadLabels(std::string(bytes.begin(), bytes.end()), error);
}

// The pointer is to the stored string, not to a copy, so it is good only while that entry is
// there.
const std::string* Symbols::NameOf(uint16_t address) const {
    if (auto found = program_.find(address); found != program_.end()) return &found->second;
    if (auto found = builtin_.find(address); found != builtin_.end()) return &found->second;
    return nullptr;
}

std::optional<uint16_t> Symbols::AddressOf(const std::string& name) const {
    // Both name tables are keyed in upper case: "cout" finds COUT at $FDED, unless the program has
    // a label of that name.
    std::string key = Upper(name);
    if (auto found = programNames_.find(key); found != programNames_.end()) return found->second;
    if (auto found = builtinNames_.find(key); found != builtinNames_.end()) return found->second;
    return std::nullopt;
}
