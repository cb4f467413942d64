#pragma once

class frmMain;

// The steps the program takes around its window, so that the benchmark's
// window starts as the operator's does.
void nameApplicationLikeTheProgram();
void showLikeTheProgram(frmMain& window);
