// The message codes of the menus, buttons and file panels.
#pragma once

#include "core/platform/message.h"

namespace codes {
using platform::MessageCode;

constexpr uint32_t Disk1 = MessageCode("vkd1");
constexpr uint32_t Disk2 = MessageCode("vkd2");
constexpr uint32_t LoadTape = MessageCode("vktl");
constexpr uint32_t SaveTape = MessageCode("vkts");
constexpr uint32_t Freeze = MessageCode("vkge");
constexpr uint32_t Unfreeze = MessageCode("vkde");
constexpr uint32_t Reset = MessageCode("vkre");
constexpr uint32_t Init = MessageCode("vkin");
constexpr uint32_t Pause = MessageCode("vkpa");
constexpr uint32_t Mouse = MessageCode("vkcm");
constexpr uint32_t Joystick = MessageCode("vkcj");
constexpr uint32_t ZoomIn = MessageCode("vkzi");
constexpr uint32_t ZoomOut = MessageCode("vkzo");
constexpr uint32_t Clipboard = MessageCode("vkcl");
constexpr uint32_t Config = MessageCode("vkco");
constexpr uint32_t Paste = MessageCode("vkpv");
constexpr uint32_t About = MessageCode("_ABR");
constexpr uint32_t Quit = MessageCode("_QRQ");
constexpr uint32_t Dropped = MessageCode("DATA"); // files dropped on the window

// File-panel replies.
constexpr uint32_t DisksChosen = MessageCode("vkfd");
constexpr uint32_t FreezeChosen = MessageCode("vkgf");
constexpr uint32_t UnfreezeChosen = MessageCode("vkdf");
constexpr uint32_t TapeChosen = MessageCode("vkfl");
constexpr uint32_t RecordingChosen = MessageCode("vkfs");
// Sent by the drive panels and the F5-F8 keys: int16 "noimage" is the image to put in.
constexpr uint32_t SwitchImage = MessageCode("vkfb");
} // namespace codes
