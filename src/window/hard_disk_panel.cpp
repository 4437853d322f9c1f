/*
 * Shows the hard disk's two units as one line of text and carries out the choice, load and eject
 * of their images. A timer polls the card four times a second. Card access goes through
 * ChangeMachine, whose lambdas fill locals by reference that are read right after the call, so the
 * code depends on the lambda having finished by then. Loading and ejecting end with a refresh, so
 * the line need not wait for the next poll.
 */
#include "window/hard_disk_panel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <string>

#include "cards/hard_disk/hard_disk.h"
#include "core/machine/emulation.h"
#include "core/platform/alert.h"

HardDiskLine::HardDiskLine(Machine& machine, QRect frame, QWidget* parent,
                           QAction* const* ejectItems)
    : QLabel(parent), m(machine), ejects_{ejectItems[0], ejectItems[1]} {
    setGeometry(frame);
    setObjectName("HardDisk");
    poll_.setInterval(250);
    connect(&poll_, &QTimer::timeout, this, [this] { Refresh(); });
    poll_.start();
    // The timer first fires after 250 ms, so the line is filled here.
    Refresh();
}

void HardDiskLine::Refresh() {
    // The names and counts are taken on the emulation thread, which owns the card.
    std::string names[2];
    uint32_t accesses[2] = {0, 0};
    bool present = false;
    ChangeMachine(m, [&](Machine& machine) {
        HardDiskCard* card = FindHardDisk(machine);
        present = card != nullptr;
        // Without a card the loop is skipped: names stay empty, and the eject items are disabled
        // below.
        for (int u = 0; card && u < HardDiskUnits; u++) {
            names[u] = card->Unit(u).path;
            accesses[u] = card->Unit(u).accesses.load(std::memory_order_relaxed);
        }
    });
    setVisible(present);
    QString text = "HD";
    for (int u = 0; u < HardDiskUnits; u++) {
        // The count goes on from one image to the next: an empty unit moves nothing.
        bool busy = !names[u].empty() && accesses[u] != seen_[u];
        // Stored for empty units too, so old traffic does not light a new image. With 40 seen and
        // 43 read the light is on; if the next refresh reads 43 again, it goes off.
        seen_[u] = accesses[u];
        ejects_[u]->setEnabled(!names[u].empty());
        QString name =
            names[u].empty() ? "-" : QFileInfo(QString::fromStdString(names[u])).fileName();
        text += QString(" %1:%2%3").arg(u + 1).arg(busy ? "\u25CF" : " ").arg(name);
    }
    setText(text);
}

void ChooseHardDisk(Machine& m, QWidget* parent, HardDiskLine* line, int unit) {
    QString chosen = QFileDialog::getOpenFileName(
        parent, QString("Hard disk: unit %1").arg(unit + 1), {},
        "ProDOS volumes (*.hdv *.po *.2mg *.HDV *.PO *.2MG);;All files (*)");
    if (!chosen.isEmpty()) LoadHardDisk(m, line, unit, chosen.toStdString());
}

void LoadHardDisk(Machine& m, HardDiskLine* line, int unit, const std::string& path) {
    std::string problem;
    ChangeMachine(m, [&](Machine& machine) {
        HardDiskCard* card = HardDiskInSlot7(machine);
        problem = card ? card->Load(unit, path) : "slot 7 holds another card";
    });
    if (!problem.empty())
        platform::ShowAlert("Hard disk",
                            "The hard disk image " + path + " is left out: " + problem + ".", "OK");
    line->Refresh();
}

void EjectHardDisk(Machine& m, HardDiskLine* line, int unit) {
    ChangeMachine(m, [unit](Machine& machine) {
        if (HardDiskCard* card = FindHardDisk(machine)) card->Eject(unit);
    });
    line->Refresh();
}
