// Placeholder console so the tree builds; replaced by the real console.
#include <cstdlib>

#include "console/console.h"
#include "console/console_state.h"
#include "console/device.h"

// Defines the instance that console_state.h declares extern; its device is null until startConsole
// runs.
ConsoleState console;
int roundHalfEven(double v) { return static_cast<int>(v); }
void setCursor(int, int) {}
void setCursor(int, int, int) {}
void setColour(int, int) {}
void printText(std::string_view, bool) {}
void printNumber(float) {}
void clearScreen() {}
std::string pollKey() { return {}; }
float inputNumber(std::string_view) { return 0; }
void armF10Trap() {}
void setF10Handler(void (*)()) {}
float timeOfDay() { return 0; }
void reseedRandom(double) {}
float nextRandom() { return 0; }
void endProgram() { std::exit(0); }
// Keeps only the address, so the device must outlive every use through console. The other fields
// of the state are left as they are.
void startConsole(Device& device) { console.device = &device; }
void flushOutput() {}
