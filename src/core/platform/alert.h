// Single-button warning alerts. The desktop program shows a dialog; elsewhere the text goes to
// standard error.
#pragma once

#include <string>

namespace platform {

using AlertHandler = void (*)(const std::string& title, const std::string& text,
                              const std::string& button);

// Shows the alert and returns when it is dismissed.
void ShowAlert(const std::string& title, const std::string& text, const std::string& button);

// Replaces how alerts are shown (the desktop program installs its dialog).
void SetAlertHandler(AlertHandler handler);

} // namespace platform
