// The Help menu's windows: the keyboard shortcuts, read from the menus themselves, and where the
// README is.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QMenuBar;

// One line per menu item with a key, "Menu > Item: Key", in the menus' order, then the keys of
// the screen itself.
QStringList ShortcutLines(const QMenuBar* menus);

// The README beside the installed program (PREFIX/share/doc/tarvelin/README.md), else the one of
// the source tree it was built from; empty when neither is there.
QString ReadmePath();

// A window with a text and an OK button (and, with a file, a button that opens it); it deletes
// itself when closed.
class HelpWindow : public QDialog {
    Q_OBJECT
  public:
    HelpWindow(const QString& title, const QString& text, const QString& file, QWidget* parent);
    QLabel* Text = nullptr;
};
