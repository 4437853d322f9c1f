#include "disk/disk.h"

SDrive Drive1, Drive2;
SDrive* pdDrive = &Drive1;
uint8_t SelDrive = 0;
std::atomic<uint8_t> TurboDisk{1};
