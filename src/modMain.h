#pragma once
// Start-up of the program.

namespace modMain {

// Registers the program with the desktop, shows the main window and gives every window of the
// program the icon.
void Main();

} // namespace modMain
