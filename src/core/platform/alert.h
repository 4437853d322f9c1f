// Single-button warning alerts, and notices. The desktop program shows an alert as a dialog and
// a notice in its window without stopping; elsewhere the text of each goes to standard error.
#pragma once

#include <string>

namespace platform {

using AlertHandler = void (*)(const std::string& title, const std::string& text,
                              const std::string& button);

// Shows the alert and returns when it is dismissed.
void ShowAlert(const std::string& title, const std::string& text, const std::string& button);

// Replaces how alerts are shown (the desktop program installs its dialog).
void SetAlertHandler(AlertHandler handler);

// Something the user should know that needs no answer now (the built-in firmware runs, the
// machine runs silent); returns at once.
using NoticeHandler = void (*)(const std::string& text);
void ShowNotice(const std::string& text);
void SetNoticeHandler(NoticeHandler handler);

} // namespace platform
