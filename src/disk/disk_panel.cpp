/*
 * Sets up a drive's panel widget and turns a message that carries an image index into an image
 * switch on that panel's drive.
 */
#include "disk/disk_panel.h"

#include "disk/disk.h"

DiskView::DiskView(int drive, QRect frame, const char* name, QWidget* parent)
    : QWidget(parent), drive_(drive) {
    setObjectName(name);
    setGeometry(frame);
}

void DiskView::SetupAll() {}
void DiskView::SetLed(int) {}
void DiskView::SetTrack(int) {}
void DiskView::SetEnabled(bool enabled) {
    setEnabled(enabled);
}

void DiskView::MessageReceived(const platform::Message& message) {
    int16_t index = 0;
    // A message without the index is ignored, so the initial 0 never selects an image by itself.
    if (message.what == platform::MessageCode("vkfb") && message.FindInt16("noimage", &index))
        (drive_ == 1 ? Drive1 : Drive2).SwitchImage(index);
}

void UpdateDiskPanels(DiskView*, DiskView*) {
    for (SDrive* drive : {&Drive1, &Drive2}) {
        drive->MotorChanged.store(0);
        drive->HeadMoved.store(0);
    }
}
