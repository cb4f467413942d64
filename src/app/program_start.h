#pragma once

class QWidget;

// The steps the program takes around its window, shared with the tools that
// start the window as the operator's program does (benchmark, preview).

// Before the QApplication exists: Qt's own event loop rather than GLib's.
// GLib's writes to its wake-up descriptor for every event posted and runs
// more code a turn; Qt's wakes once a turn. Nothing in the window needs
// GLib's loop. An explicit QT_NO_GLIB in the environment is left alone.
void prepareEventLoop();

// The program's name: its settings folder, its desktop entry and its window
// class. Message boxes carry the title on their own. Needs only the
// QCoreApplication, so options that print and exit can find the settings.
void setProgramName();

// Names the program (as setProgramName), ties it to its desktop entry, gives
// it the green lamp as its icon and speaks the user's language: English for
// those who ask for it, Chinese otherwise. Needs the QApplication, and comes
// before any window is built.
void prepareApplication();

// Places the window in the middle of its screen's free area and shows it.
void showCentred(QWidget& window);
