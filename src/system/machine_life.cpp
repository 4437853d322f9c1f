#include "system/machine_life.h"

#include "disk/disk.h"
#include "machine/bus.h"
#include "machine/keyboard.h"
#include "machine/processor_thread.h"
#include "sound/speaker.h"
#include "sound/tape.h"
#include "video/graphic.h"

int StartMachine(MachineStart& start) {
    start.firmware_problem.clear();
    start.firmware = InitBus(&start.firmware_problem);
    InitKeyboard();
    InitDisk();
    if (start.after_devices)
        if (int status = start.after_devices()) return status;
    InitCPU();
    InitGraphic();
    if (start.sound) InitSon();
    InitTape();
    return start.after_reset ? start.after_reset() : 0;
}

int FreeDrivePlaylist(SDrive& drive, std::vector<std::string>* lost_images) {
    bool inDrive = drive.PlaylistIndex >= 0 &&
                   drive.PlaylistIndex < static_cast<int32_t>(drive.Playlist.size());
    std::string path = inDrive ? drive.Playlist[drive.PlaylistIndex] : std::string();
    if (drive.FreePlaylist() != 2) return 0;
    if (lost_images) lost_images->push_back(path);
    return 1;
}

int StopMachine(std::vector<std::string>* lost_images) {
    ClearGraphic();
    int status = FreeDrivePlaylist(Drive1, lost_images);
    status |= FreeDrivePlaylist(Drive2, lost_images);
    ClearSon();
    ClearTape();
    status |= StopSaveTape();
    return status;
}
