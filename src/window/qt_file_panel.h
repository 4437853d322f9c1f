// File panels: non-modal Qt file dialogs that call back with the user's choice.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;

namespace platform {

// The replies are called from the event loop once the dialog's signal is over, so a reply may
// delete its panel; a panel deleted before then makes no reply.
class FilePanel : public QObject {
    Q_OBJECT
  public:
    using Opened = std::function<void(const std::vector<std::string>& paths)>;
    using Saved = std::function<void(const std::string& directory, const std::string& name)>;
    using Cancelled = std::function<void()>;

    // An open panel: opened gets the chosen files, one or, with `several`, any number.
    FilePanel(bool several, Opened opened, Cancelled cancelled);
    // A save panel: saved gets the directory and the name of the file the user gave.
    FilePanel(Saved saved, Cancelled cancelled);
    ~FilePanel() override;

    void Show();
    bool IsShown() const;
    QFileDialog* Dialog() const { return dialog_.get(); }

  private:
    explicit FilePanel(Cancelled cancelled);
    // Calls reply from the event loop, unless the panel is gone by then.
    void Later(std::function<void()> reply);

    std::unique_ptr<QFileDialog> dialog_;
};

} // namespace platform
