#include "bus/sensor_session.h"

namespace {

// How a transaction ended, for a step of a write.
StepAnswer stepAnswerOf(const Transaction& transaction)
{
    switch (transaction.result) {
    case Transaction::Result::Answer: return StepAnswer::answered(transaction.reply);
    case Transaction::Result::Exception: return StepAnswer::refused(std::uint8_t(transaction.exceptionCode));
    default: return StepAnswer::unanswered();
    }
}

SessionFailure unanswered(RequestFailure request, SessionFailure::Kind kind = SessionFailure::Kind::Unanswered)
{
    return {.kind = kind, .request = std::move(request)};
}

}  // namespace

SensorSession::SensorSession(RtuMaster& master, std::uint8_t address)
    : m_master(master)
    , m_address(address)
{
}

RequestFailure SensorSession::failureOf(Transaction transaction) const
{
    return {std::move(transaction), std::chrono::milliseconds{m_master.timeoutMs()}, m_master.quietLimit()};
}

Transaction SensorSession::transact(const SensorRequest& request)
{
    Transaction transaction = m_master.transact(request.frame);
    m_lastResult = transaction.result;
    return transaction;
}

Outcome<Reading> SensorSession::readMeasurements()
{
    Transaction transaction = transact(measurementRead(m_address));
    if (transaction.result != Transaction::Result::Answer)
        return Outcome<Reading>::failed(unanswered(failureOf(std::move(transaction))));
    return Outcome<Reading>::done({m_address, transaction.sentAt, measurementsIn(transaction.reply)});
}

Outcome<std::vector<ParameterValue>> SensorSession::readParameters()
{
    Transaction transaction = transact(parameterBlockRead(m_address));
    if (transaction.result != Transaction::Result::Answer)
        return Outcome<std::vector<ParameterValue>>::failed(unanswered(failureOf(std::move(transaction))));
    return Outcome<std::vector<ParameterValue>>::done(parametersIn(transaction.reply));
}

Outcome<ParameterValue> SensorSession::readParameter(int index)
{
    Transaction transaction = transact(parameterRead(m_address, index));
    if (transaction.result != Transaction::Result::Answer)
        return Outcome<ParameterValue>::failed(unanswered(failureOf(std::move(transaction))));
    return Outcome<ParameterValue>::done(parameterIn(transaction.reply, index));
}

Outcome<ParameterValue> SensorSession::writeParameter(int index, std::uint16_t registerValue)
{
    ParameterWrite write(m_address, index, registerValue, AfterFailedWrite::Stop);
    return runWrite(write);
}

Outcome<ParameterValue> SensorSession::runWrite(ParameterWrite& write)
{
    Transaction lastOfStep[2];  // of the write, of the read-back
    while (const std::optional<SensorRequest> request = write.request()) {
        const bool writing = write.step() == ParameterWrite::Step::Write;
        Transaction transaction = transact(*request);
        write.take(stepAnswerOf(transaction));
        lastOfStep[writing ? 0 : 1] = std::move(transaction);
    }
    const WriteVerdict verdict = *write.verdict();
    switch (verdict.kind) {
    case WriteVerdict::Kind::Verified:
        break;
    case WriteVerdict::Kind::WriteRefused:
    case WriteVerdict::Kind::WriteUnanswered:
        return Outcome<ParameterValue>::failed(unanswered(failureOf(std::move(lastOfStep[0]))));
    case WriteVerdict::Kind::ReadBackRefused:
    case WriteVerdict::Kind::ReadBackUnanswered:
        return Outcome<ParameterValue>::failed(
            unanswered(failureOf(std::move(lastOfStep[1])), SessionFailure::Kind::ReadBackUnanswered));
    case WriteVerdict::Kind::ReadBackDiffers:
        return Outcome<ParameterValue>::failed({.kind = SessionFailure::Kind::ReadBackDiffers,
                                                .parameterIndex = write.index(),
                                                .written = write.registerValue(),
                                                .readBack = verdict.readBack});
    }
    return Outcome<ParameterValue>::done({write.index(), verdict.readBack});
}

Outcome<int> SensorSession::queryAddress()
{
    const SensorRequest query = addressQuery();
    Transaction transaction = transact(query);
    if (transaction.result == Transaction::Result::Answer)
        return Outcome<int>::done(addressIn(transaction.reply, query.frame));
    // Every sensor on the line answers the query to 250 at once, and their
    // answers garble each other. A Modbus TCP gateway drops the garbled
    // answer (its CRC fails) and says nothing, or that nobody answered.
    const bool garbled = transaction.result == Transaction::Result::Damaged;
    const bool gatewayDropsDamaged = !m_master.linePassesDamagedReplies();
    if (garbled || (gatewayDropsDamaged && heardNobody(transaction)))
        return Outcome<int>::failed({.kind = SessionFailure::Kind::SeveralMayAnswer,
                                     .request = failureOf(std::move(transaction)),
                                     .gatewayDropsDamaged = !garbled});
    return Outcome<int>::failed(unanswered(failureOf(std::move(transaction))));
}

Outcome<int> SensorSession::changeAddress(std::uint8_t newAddress)
{
    Transaction changed = transact(addressChange(m_address, newAddress));
    if (changed.result != Transaction::Result::Answer)
        return Outcome<int>::failed(unanswered(failureOf(std::move(changed))));
    // Confirmed where it matters: the device answers a read at its new
    // address. (The address query would draw every device on a shared bus.)
    Transaction confirmed = transact(addressConfirmation(newAddress));
    if (confirmed.result != Transaction::Result::Answer)
        return Outcome<int>::failed({.kind = SessionFailure::Kind::NotConfirmed,
                                     .request = failureOf(std::move(confirmed)),
                                     .newAddress = newAddress});
    return Outcome<int>::done(newAddress);
}
