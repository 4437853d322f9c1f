// The About box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    AboutWindow();
    ~AboutWindow() override;

    // Both are children of the dialog and are deleted with it.
    QLabel* tvText = nullptr;
    QPushButton* btOK = nullptr;
};
