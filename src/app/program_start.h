#pragma once

class QWidget;

// The steps the program takes around its window, shared with the tools that
// start the window as the operator's program does (benchmark, preview).

// Names the application (message boxes and the desktop show it) and gives it
// the green lamp as its icon. Needs the QApplication.
void prepareApplication();

// Places the window in the middle of its screen's free area and shows it.
void showCentred(QWidget& window);
