// The main window's menu bar and the Alt key: Alt pressed and released alone would put the bar
// into keyboard navigation (in the styles that have it), and every key after it would go to the
// bar instead of the emulated keyboard. The menus are opened with the mouse, and their items
// have Alt+letter keys of their own.
#pragma once

class QMenuBar;

// The bar keeps its look, without the navigation by a lone Alt.
void LeaveAltToShortcuts(QMenuBar* bar);
