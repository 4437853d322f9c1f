/*
 * Supplies the help texts and the dialog that shows them. The shortcut list is read from the menu
 * bar's actions, so it follows the menus, except for the screen keys, which are written out by
 * hand.
 */
#include "window/help_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QStringList ShortcutLines(const QMenuBar* menus) {
    QStringList lines;
    for (QAction* menu : menus->actions()) {
        // Top-level actions without a menu have no items to list. Only direct items are visited,
        // not those inside submenus.
        if (!menu->menu()) continue;
        for (QAction* item : menu->menu()->actions()) {
            QStringList keys;
            for (const QKeySequence& key : item->shortcuts())
                keys << key.toString(QKeySequence::NativeText);
            if (keys.isEmpty()) continue;
            QString label = item->text().remove('&');
            lines << menu->text().remove('&') + " > " + label + ": " + keys.join(", ");
        }
    }
    lines << "Screen: F5 / F6: drive 1's previous / next image of its list"
          << "Screen: F7 / F8: drive 2's previous / next image of its list";
    return lines;
}

QString ReadmePath() {
    // Relative to the executable, not the working directory: a program in /usr/bin gives
    // /usr/share/doc/tarvelin/README.md.
    QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                        "/../share/doc/tarvelin/README.md");
    if (QFileInfo(installed).isFile()) return installed;
    QString source = QStringLiteral(TARVELIN_SOURCE_README);
    // An empty result means neither copy exists; HelpWindow adds no Open button for an empty file.
    return QFileInfo(source).isFile() ? source : QString();
}

HelpWindow::HelpWindow(const QString& title, const QString& text, const QString& file,
                       QWidget* parent)
    : QDialog(parent) {
    // Closing deletes the window, so it must be created with new and its pointer not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    Text = new QLabel(text, this);
    Text->setObjectName("Text");
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // ActionRole does not emit accepted, so Open leaves the window up.
    if (!file.isEmpty())
        connect(buttons->addButton("Open", QDialogButtonBox::ActionRole), &QPushButton::clicked,
                this, [file] { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::close);
    layout->addWidget(buttons);
}
