#pragma once

#include "device/calibration_profile.h"
#include "device/sensor_request.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// Write, read back and compare: how every face writes a parameter it promises
// to have written (the command-line tool's set and profile apply, the
// window's profile). A step machine with no transport: it yields the write,
// then the read-back, then the verdict; each face sends the requests its own
// way and hands back how each ended.

// How one step's request ended, as the face's transport saw it.
struct StepAnswer {
    enum class Kind { Answered, Refused, Unanswered };
    Kind kind = Kind::Unanswered;
    QByteArray frame;                // Answered: the answer the reply scanner accepted
    std::uint8_t exceptionCode = 0;  // Refused: the sensor's exception code

    static StepAnswer answered(QByteArray frame) { return {Kind::Answered, std::move(frame), 0}; }
    static StepAnswer refused(std::uint8_t code) { return {Kind::Refused, {}, code}; }
    static StepAnswer unanswered() { return {}; }
};

// What became of a value written and read back.
struct WriteVerdict {
    enum class Kind {
        Verified,            // the sensor holds the value written
        WriteRefused,        // the sensor refused the write: `exceptionCode`
        WriteUnanswered,     // no answer to the write
        ReadBackRefused,     // written, but the read-back was refused: `exceptionCode`
        ReadBackUnanswered,  // written, but no answer to the read-back
        ReadBackDiffers,     // the sensor holds another value: `readBack`
    };
    Kind kind = Kind::WriteUnanswered;
    std::uint8_t exceptionCode = 0;
    int readBack = 0;  // Verified and ReadBackDiffers: the register value read back
    bool operator==(const WriteVerdict&) const = default;
};

// After a write that failed: read back anyway, so that a face shows what the
// sensor holds (the window's boxes), or stop there (the command-line tool).
enum class AfterFailedWrite { ReadBack, Stop };

class ParameterWrite {
public:
    enum class Step { Write, ReadBack, Done };

    ParameterWrite(std::uint8_t address, int index, std::uint16_t registerValue,
                   AfterFailedWrite afterFailure = AfterFailedWrite::Stop);

    Step step() const { return m_step; }
    // The request of the step in hand; none once the verdict is in.
    std::optional<SensorRequest> request() const;
    // How the step in hand ended; the machine moves to its next step.
    void take(const StepAnswer& answer);
    // Once every step is through.
    std::optional<WriteVerdict> verdict() const;
    // Whether any step has been taken yet.
    bool begun() const { return m_begun; }

    int index() const { return m_index; }
    std::uint16_t registerValue() const { return m_value; }

private:
    std::uint8_t m_address;
    int m_index;
    std::uint16_t m_value;
    AfterFailedWrite m_afterFailure;
    Step m_step = Step::Write;
    bool m_begun = false;
    std::optional<WriteVerdict> m_writeFailed;
    std::optional<WriteVerdict> m_verdict;
};

// One change of a profile, and what became of it.
struct AppliedChange {
    ParameterChange change;
    std::optional<WriteVerdict> verdict;  // none: not written, the rest was cancelled
};

// Applying a list of changes one after the other, each written, read back and
// compared. A failure leaves the others to be applied; a cancel leaves every
// change not yet begun unwritten, while one in flight finishes.
class ApplySequence {
public:
    ApplySequence(std::uint8_t address, std::vector<ParameterChange> changes,
                  AfterFailedWrite afterFailure = AfterFailedWrite::Stop);

    // The write in hand, none once every change is through or the rest was cancelled.
    ParameterWrite* current();
    const ParameterChange* currentChange() const;
    // How many changes are through, and how many there are: "（2/3）".
    int done() const { return int(m_results.size()); }
    int total() const { return int(m_changes.size()); }

    // The write in hand has its verdict: it is kept, and the next change begins.
    void next();
    // No change not yet begun is written. A write that has taken a step
    // finishes with its read-back first: a face cancels between changes, or
    // once the answer in flight is in.
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // Every change in order, those not written included; whole once current() is none.
    std::vector<AppliedChange> report() const;

private:
    void beginNext();

    std::uint8_t m_address;
    std::vector<ParameterChange> m_changes;
    AfterFailedWrite m_afterFailure;
    std::vector<AppliedChange> m_results;
    std::optional<ParameterWrite> m_write;
    bool m_cancelled = false;
};
