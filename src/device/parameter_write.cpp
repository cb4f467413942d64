#include "device/parameter_write.h"

#include "device/sensor_operations.h"

namespace {

using Kind = WriteVerdict::Kind;

WriteVerdict verdictOf(Kind kind, std::uint8_t exceptionCode = 0, int readBack = 0)
{
    return {kind, exceptionCode, readBack};
}

}  // namespace

ParameterWrite::ParameterWrite(std::uint8_t address, int index, std::uint16_t registerValue,
                               AfterFailedWrite afterFailure)
    : m_address(address), m_index(index), m_value(registerValue), m_afterFailure(afterFailure)
{
}

std::optional<SensorRequest> ParameterWrite::request() const
{
    switch (m_step) {
    case Step::Write: return parameterWrite(m_address, m_index, m_value);
    case Step::ReadBack: return parameterRead(m_address, m_index);
    case Step::Done: break;
    }
    return std::nullopt;
}

void ParameterWrite::take(const StepAnswer& answer)
{
    m_begun = true;
    switch (m_step) {
    case Step::Write:
        // The echo carries nothing new: only the read-back tells what the sensor holds.
        if (answer.kind == StepAnswer::Kind::Refused)
            m_writeFailed = verdictOf(Kind::WriteRefused, answer.exceptionCode);
        else if (answer.kind == StepAnswer::Kind::Unanswered)
            m_writeFailed = verdictOf(Kind::WriteUnanswered);
        if (m_writeFailed && m_afterFailure == AfterFailedWrite::Stop) {
            m_verdict = m_writeFailed;
            m_step = Step::Done;
        } else {
            m_step = Step::ReadBack;
        }
        return;
    case Step::ReadBack:
        m_step = Step::Done;
        if (m_writeFailed)
            m_verdict = m_writeFailed;
        else if (answer.kind == StepAnswer::Kind::Refused)
            m_verdict = verdictOf(Kind::ReadBackRefused, answer.exceptionCode);
        else if (answer.kind == StepAnswer::Kind::Unanswered)
            m_verdict = verdictOf(Kind::ReadBackUnanswered);
        else if (const int held = parameterIn(answer.frame, m_index).raw; held != m_value)
            m_verdict = verdictOf(Kind::ReadBackDiffers, 0, held);
        else
            m_verdict = verdictOf(Kind::Verified, 0, held);
        return;
    case Step::Done:
        return;
    }
}

std::optional<WriteVerdict> ParameterWrite::verdict() const
{
    return m_verdict;
}

ApplySequence::ApplySequence(std::uint8_t address, std::vector<ParameterChange> changes,
                             AfterFailedWrite afterFailure)
    : m_address(address), m_changes(std::move(changes)), m_afterFailure(afterFailure)
{
    beginNext();
}

void ApplySequence::beginNext()
{
    m_write.reset();
    if (!m_cancelled && done() < total()) {
        const ParameterChange& change = m_changes[std::size_t(done())];
        m_write.emplace(m_address, change.index, change.profileValue, m_afterFailure);
    }
}

ParameterWrite* ApplySequence::current()
{
    return m_write ? &*m_write : nullptr;
}

const ParameterChange* ApplySequence::currentChange() const
{
    return m_write ? &m_changes[std::size_t(done())] : nullptr;
}

void ApplySequence::next()
{
    if (!m_write || !m_write->verdict())
        return;
    m_results.push_back({m_changes[std::size_t(done())], m_write->verdict()});
    beginNext();
}

void ApplySequence::cancel()
{
    m_cancelled = true;
    // A write in flight finishes with its read-back; one not begun is not sent.
    if (m_write && !m_write->begun())
        m_write.reset();
}

std::vector<AppliedChange> ApplySequence::report() const
{
    std::vector<AppliedChange> report = m_results;
    for (std::size_t i = m_results.size(); i < m_changes.size(); ++i)
        report.push_back({m_changes[i], std::nullopt});
    return report;
}
