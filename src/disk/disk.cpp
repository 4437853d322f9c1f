#include "disk/disk.h"

SDrive Drive1, Drive2;
