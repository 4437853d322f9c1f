/*
 * Builds a fixed-size dialog with the program's name, its version and an OK button that closes it.
 * Closing also deletes the dialog, and the destructor then clears winAbout, the pointer by which
 * the application finds an open dialog and raises it instead of making a second one.
 */
#include "window/about.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "core/platform/version.h"
#include "window/app.h"

AboutWindow::AboutWindow() : QDialog(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("About Tarvelin");
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the frame is the dialog's own size, so the move below goes to 0, 0.
    QRect frame = screen ? screen->geometry() : QRect(0, 0, 400, 200);
    move((frame.width() - 400) / 2, (frame.height() - 200) / 2);
    setFixedSize(400, 200);

    tvText =
        new QLabel(QString("Tarvelin\n Apple ][+ emulator\nversion %1\nfor Linux, on Qt and SDL\n")
                       .arg(TarvelinVersion),
                   this);
    tvText->setObjectName("Text");
    tvText->setGeometry(10, 10, 380, 140);
    tvText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = tvText->font();
    font.setBold(true);
    font.setPointSize(18);
    tvText->setFont(font);
    tvText->setStyleSheet("color: rgb(0, 0, 100)");

    btOK = new QPushButton("OK", this);
    btOK->setObjectName("OK");
    btOK->setGeometry(80, 150, 240, 50);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QWidget::close);
}

AboutWindow::~AboutWindow() {
    if (winAbout == this) winAbout = nullptr;
}
