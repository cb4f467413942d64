#include "cli/sensor_session.h"

#include "english/transaction_words.h"
#include "protocol/hex_text.h"
#include "protocol/register_map.h"
#include "protocol/reply_scan.h"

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

}  // namespace

SensorSession::SensorSession(RtuMaster& master, std::uint8_t address)
    : m_master(master)
    , m_address(address)
{
}

QString SensorSession::failureOf(const Transaction& transaction) const
{
    return transactionFailureText(transaction, m_master.timeoutMs(), m_master.quietLimit().count());
}

Outcome<Transaction> SensorSession::exchange(const SensorRequest& request)
{
    Transaction transaction = m_master.transact(request.frame);
    m_lastResult = transaction.result;
    if (transaction.result != Transaction::Result::Answer)
        return Outcome<Transaction>::failed(failureOf(transaction));
    return Outcome<Transaction>::done(std::move(transaction));
}

Outcome<Reading> SensorSession::readMeasurements()
{
    const auto exchanged = exchange(measurementRead(m_address));
    if (!exchanged.value)
        return Outcome<Reading>::failed(exchanged.failure);
    return Outcome<Reading>::done({m_address, exchanged.value->sentAt, measurementsIn(exchanged.value->reply)});
}

Outcome<std::vector<ParameterValue>> SensorSession::readParameters()
{
    const auto exchanged = exchange(parameterBlockRead(m_address));
    if (!exchanged.value)
        return Outcome<std::vector<ParameterValue>>::failed(exchanged.failure);
    return Outcome<std::vector<ParameterValue>>::done(parametersIn(exchanged.value->reply));
}

Outcome<ParameterValue> SensorSession::readParameter(int index)
{
    const auto exchanged =
        exchange(parameterRead(m_address, index));
    if (!exchanged.value)
        return Outcome<ParameterValue>::failed(exchanged.failure);
    return Outcome<ParameterValue>::done(parameterIn(exchanged.value->reply, index));
}

Outcome<ParameterValue> SensorSession::writeParameter(int index, std::uint16_t registerValue)
{
    ParameterWrite write(m_address, index, registerValue, AfterFailedWrite::Stop);
    return runWrite(write);
}

Outcome<ParameterValue> SensorSession::runWrite(ParameterWrite& write)
{
    const int index = write.index();
    Transaction lastOfStep[2];  // of the write, of the read-back
    while (const std::optional<SensorRequest> request = write.request()) {
        const bool writing = write.step() == ParameterWrite::Step::Write;
        Transaction transaction = m_master.transact(request->frame);
        m_lastResult = transaction.result;
        write.take(stepAnswerOf(transaction));
        lastOfStep[writing ? 0 : 1] = std::move(transaction);
    }
    const WriteVerdict verdict = *write.verdict();
    switch (verdict.kind) {
    case WriteVerdict::Kind::Verified:
        break;
    case WriteVerdict::Kind::WriteRefused:
    case WriteVerdict::Kind::WriteUnanswered:
        return Outcome<ParameterValue>::failed(failureOf(lastOfStep[0]));
    case WriteVerdict::Kind::ReadBackRefused:
    case WriteVerdict::Kind::ReadBackUnanswered:
        return Outcome<ParameterValue>::failed(QStringLiteral("written, but reading it back: ") + failureOf(lastOfStep[1]));
    case WriteVerdict::Kind::ReadBackDiffers: {
        const RegisterEntry* entry = parameterEntry(index);
        return Outcome<ParameterValue>::failed(
            QStringLiteral("wrote %1 (register value %2) but read back %3 (register value %4)")
                .arg(displayText(entry->display, write.registerValue(), QLocale::c()))
                .arg(write.registerValue())
                .arg(displayText(entry->display, verdict.readBack, QLocale::c()))
                .arg(verdict.readBack));
    }
    }
    return Outcome<ParameterValue>::done({index, verdict.readBack});
}

Outcome<int> SensorSession::queryAddress()
{
    const SensorRequest query = addressQuery();
    const Transaction transaction = m_master.transact(query.frame);
    const QString severalSensors = QStringLiteral("several sensors may share the line and answer it at once: "
                                                  "find each with scan (see --help)");
    if (transaction.result == Transaction::Result::Damaged)
        // Every sensor on the line answers the query to 250 at once, and
        // their answers garble each other.
        return Outcome<int>::failed(QStringLiteral("%1; %2").arg(failureOf(transaction), severalSensors));
    // A Modbus TCP gateway drops the garbled answer (its CRC fails) and says
    // nothing, or that the device did not respond: silence, not damage.
    const bool gatewaySilence = transaction.result == Transaction::Result::NoReply
                                || (transaction.result == Transaction::Result::Exception
                                    && exceptionReason(transaction.exceptionCode) == ExceptionReason::GatewayTargetFailed);
    if (gatewaySilence && !m_master.linePassesDamagedReplies())
        return Outcome<int>::failed(QStringLiteral("%1; the gateway passes no damaged reply on, so %2")
                                        .arg(failureOf(transaction), severalSensors));
    if (transaction.result != Transaction::Result::Answer)
        return Outcome<int>::failed(failureOf(transaction));
    return Outcome<int>::done(addressIn(transaction.reply, query.frame));
}

Outcome<int> SensorSession::changeAddress(std::uint8_t newAddress)
{
    const auto changed = exchange(addressChange(m_address, newAddress));
    if (!changed.value)
        return Outcome<int>::failed(changed.failure);
    // Confirmed where it matters: the device answers a read at its new
    // address. (The address query would draw every device on a shared bus.)
    const auto confirmed = exchange(addressConfirmation(newAddress));
    if (!confirmed.value)
        return Outcome<int>::failed(
            QStringLiteral("the change was acknowledged, but at address %1: %2").arg(newAddress).arg(confirmed.failure));
    return Outcome<int>::done(newAddress);
}
