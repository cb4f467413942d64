#pragma once

class QWidget;
struct LayoutRow;

// Builds one control of the layout as a child of `parent`, placed, named,
// filled with its design text and dressed in its look.
QWidget* createControl(const LayoutRow& row, QWidget* parent);
