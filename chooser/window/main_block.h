// The main block: creates the main window, runs the message loop until the
// window has closed, and gives the program's exit code.
#pragma once

namespace chooser {

// 0 after the main window has closed; 1 when the window could not be created
// (the last-resort box has then been shown and no window appears).
// Needs the application object to exist.
int RunMainBlock();

// The name the desktop shows with every window's title, "Ombrix", whatever
// the program file is called (the error boxes keep their own title). Set
// once the main window has been made.
void showProgramName();

} // namespace chooser
