#pragma once

class QLineEdit;
class QString;

// Puts `text` into a box only when it differs from what the box holds.
// Polling brings the same values again and again; setting an equal text
// would lay the box out and repaint it for nothing, and would also drop a
// selection or cursor position the operator has in it, say to copy a value.
void showText(QLineEdit* box, const QString& text);
