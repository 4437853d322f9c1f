#include "window/qt_file_panel.h"

#include <QFileDialog>
#include <QFileInfo>

namespace platform {

FilePanel::FilePanel(Kind kind, bool several, Target target)
    : kind_(kind), target_(std::move(target)), dialog_(std::make_unique<QFileDialog>()) {
    dialog_->setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog_->setFileMode(kind == Kind::Save ? QFileDialog::AnyFile
                         : several          ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
    dialog_->setWindowModality(Qt::NonModal);
    connect(dialog_.get(), &QFileDialog::filesSelected, this, &FilePanel::Chosen);
    connect(dialog_.get(), &QFileDialog::rejected, this, [this] {
        Message cancel(CancelCode);
        cancel.AddPointer("source", this);
        target_(cancel);
    });
}

FilePanel::~FilePanel() = default;

void FilePanel::SetMessage(const Message& message) {
    message_ = message;
}

void FilePanel::Show() {
    dialog_->show();
    dialog_->raise();
}

bool FilePanel::IsShown() const {
    return dialog_->isVisible();
}

void FilePanel::Chosen(const QStringList& files) {
    Message reply = message_;
    if (kind_ == Kind::Open) {
        for (const QString& file : files)
            reply.AddRef("refs", EntryRef{file.toStdString()});
    } else if (!files.isEmpty()) {
        QFileInfo chosen(files.first());
        reply.AddRef("directory", EntryRef{chosen.absolutePath().toStdString()});
        reply.AddString("name", chosen.fileName().toStdString());
    }
    target_(reply);
}

} // namespace platform
