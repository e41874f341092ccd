// Placeholder terminal device; replaced by the real one.
#include "console/terminal_device.h"

Device* openTerminalDevice() { return nullptr; }
