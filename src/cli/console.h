#pragma once

#include <QString>

#include <cstdio>

// Data to stdout, each piece flushed as written so that a pipe sees each
// line as it comes; errors to stderr, one line each, named after the program.
// A write to stdout that fails (a full disk, a closed descriptor) is said
// once on stderr, and every later piece of data is dropped: the caller ends
// with a failure status rather than report success over missing output.
class Console {
public:
    Console(std::FILE* out, std::FILE* err);

    // False once stdout has failed, now or before.
    bool data(const QString& lines);
    void error(const QString& line) const;

    // The last flush of stdout; false when it or any earlier write failed.
    bool finish();

    // A line on stderr that the next one overwrites, only while stderr is a
    // terminal: progress is for a person watching, not for a log. Any other
    // line on the terminal takes its place.
    void progress(const QString& line);
    void clearProgress() const;

private:
    void outputFailed(int reason);
    void writeError(const QByteArray& bytes) const;

    std::FILE* m_out;
    std::FILE* m_err;
    bool m_outputFailed = false;
    bool m_errorIsTerminal = false;
    mutable bool m_progressShown = false;
};

// For the very start of the program, before any file is opened: a standard
// descriptor the caller left closed is taken by /dev/null opened read-only.
// Otherwise the next file opened (the serial port itself) would get its
// number and receive the data or errors; this way writes to it still fail.
void holdClosedStandardDescriptors();
