/*
 * Runs a non-modal file dialog and reports the outcome through callbacks. The open and save
 * constructors both delegate to the first, which makes the dialog and wires up cancelling. Each
 * reply passes through Later, which queues it on the application's event loop, so it runs after
 * the dialog's signal has returned.
 */
#include "window/qt_file_panel.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace platform {

FilePanel::FilePanel(Cancelled cancelled) : dialog_(std::make_unique<QFileDialog>()) {
    dialog_->setWindowModality(Qt::NonModal);
    connect(dialog_.get(), &QFileDialog::rejected, this,
            [this, cancelled = std::move(cancelled)] { Later(cancelled); });
}

FilePanel::FilePanel(bool several, Opened opened, Cancelled cancelled)
    : FilePanel(std::move(cancelled)) {
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    connect(dialog_.get(), &QFileDialog::filesSelected, this,
            [this, opened = std::move(opened)](const QStringList& files) {
                if (files.isEmpty()) return;
                std::vector<std::string> paths;
                for (const QString& file : files)
                    paths.push_back(file.toStdString());
                // The paths are copied into the reply because the list belongs to the signal,
                // which is over when the reply runs.
                Later([opened, paths] { opened(paths); });
            });
}

FilePanel::FilePanel(Saved saved, Cancelled cancelled) : FilePanel(std::move(cancelled)) {
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setFileMode(QFileDialog::AnyFile);
    connect(dialog_.get(), &QFileDialog::filesSelected, this,
            [this, saved = std::move(saved)](const QStringList& files) {
                if (files.isEmpty()) return;
                QFileInfo chosen(files.first());
                // Choosing /home/disks/a.dsk reports the directory /home/disks and the name a.dsk.
                Later([saved, directory = chosen.absolutePath().toStdString(),
                       name = chosen.fileName().toStdString()] { saved(directory, name); });
            });
}

FilePanel::~FilePanel() = default;

void FilePanel::Show() {
    dialog_->show();
    dialog_->raise();
}

bool FilePanel::IsShown() const {
    return dialog_->isVisible();
}

void FilePanel::Later(std::function<void()> reply) {
    // Queued, so that a reply may delete the panel without destroying the dialog in the middle of
    // its own signal.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [panel = QPointer<FilePanel>(this), reply = std::move(reply)] {
            // The call is bound to the application, not the panel, so a panel deleted meanwhile
            // must be noticed here and its reply dropped.
            if (panel) reply();
        },
        Qt::QueuedConnection);
}

} // namespace platform
