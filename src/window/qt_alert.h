// Alerts shown as Qt message boxes (desktop program only), safe to raise from any thread.
#pragma once

namespace platform {

void UseQtAlerts();

} // namespace platform
