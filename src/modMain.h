#pragma once
// Start-up of the program.

namespace modMain {

// Registers the program with the desktop, gives its windows the icon and shows the main window.
void Main();

} // namespace modMain
