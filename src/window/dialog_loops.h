// Modal dialogs and pop-up menus run an event loop of their own (QDialog::exec, QMenu::exec),
// from code that goes on with its objects once the loop has returned: while such a loop runs, a
// window that code uses may not be deleted. The quit waits for them to return.
#pragma once

// A dialog's or menu's own event loop runs on the GUI thread (the program's main loop is one).
bool InDialogLoop();
// Closes the modal dialogs and pop-up menus shown, as Escape would: their loops return.
void DismissDialogs();
