// Alerts shown as Qt message boxes (desktop program only).
#pragma once

namespace platform {

void UseQtAlerts();

} // namespace platform
