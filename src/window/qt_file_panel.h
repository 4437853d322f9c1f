// File panels: non-modal Qt file dialogs that send their preset message back with the choice.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "core/platform/message.h"

class QFileDialog;

namespace platform {

// Sent to the target with the panel in the pointer field "source" when a panel is closed.
constexpr uint32_t CancelCode = MessageCode("_CNC");

class FilePanel : public QObject {
    Q_OBJECT
  public:
    enum class Kind { Open, Save };
    using Target = std::function<void(const Message&)>;

    // An open panel with `several` lets the user choose more than one file.
    FilePanel(Kind kind, bool several, Target target);
    ~FilePanel() override;

    // The message sent back: an open panel adds the chosen files as refs "refs", a save panel
    // adds ref "directory" and string "name".
    void SetMessage(const Message& message);
    void Show();
    bool IsShown() const;
    QFileDialog* Dialog() const { return dialog_.get(); }

  private:
    void Chosen(const QStringList& files);

    Kind kind_;
    Target target_;
    Message message_;
    std::unique_ptr<QFileDialog> dialog_;
};

} // namespace platform
