#pragma once

#include <QString>

// The dialogs of the calibration profiles: where to save, which file to
// apply, and the operator's yes to the writes. The program shows real
// dialogs; tests answer them.
class ProfileDialogs {
public:
    virtual ~ProfileDialogs() = default;
    // The file chosen, or empty when the operator cancels.
    virtual QString saveFileName(const QString& suggestedName) = 0;
    virtual QString openFileName() = 0;
    // `changes` lists what would be written, one line each; true to write.
    virtual bool confirmWrites(const QString& text, const QString& changes) = 0;
};
