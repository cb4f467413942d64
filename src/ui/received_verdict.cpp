#include "ui/received_verdict.h"

#include "protocol/crc16.h"
#include "protocol/hex_text.h"
#include "protocol/reply_frame.h"

#include <QCoreApplication>

#include <optional>
#include <span>

namespace {

// The verdicts' words, as translators find them.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ReceivedVerdict)
};

constexpr std::uint8_t kExceptionFlag = 0x80;
constexpr qsizetype kHeaderLength = 3;  // address, function, byte count
constexpr qsizetype kCrcLength = 2;

std::uint8_t byteAt(const QByteArray& bytes, qsizetype index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

// The length a frame with this function code has by its own header: a
// refusal 5 bytes, a write's echo 8, anything else its byte count and CRC.
// None while the header has not arrived.
std::optional<qsizetype> ownLength(const QByteArray& received, qsizetype start)
{
    const std::uint8_t function = byteAt(received, start + 1);
    if (function & kExceptionFlag)
        return kExceptionReplyLength;
    if (function == kWriteSingleRegister)
        return qsizetype(RequestFrame{}.size());
    if (start + kHeaderLength > received.size())
        return std::nullopt;
    return kHeaderLength + byteAt(received, start + 2) + kCrcLength;
}

// A whole frame at `start` whose CRC holds, by its own length.
bool wholeFrameAt(const QByteArray& received, qsizetype start)
{
    const std::optional<qsizetype> length = ownLength(received, start);
    if (!length || start + *length > received.size())
        return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(received.constData()) + start;
    return crcChecks(std::span(data, std::size_t(*length)));
}

bool isFunctionOf(std::uint8_t function, const RequestFrame& request)
{
    return function == request[1] || function == (request[1] | kExceptionFlag);
}

}  // namespace

ReceivedVerdict classifyReceived(const QByteArray& received, const RequestFrame& lastRequest)
{
    const std::optional<int> replyLength = expectedReplyLength(lastRequest);
    if (!replyLength)
        return {ReceivedKind::Unrequested};

    const ReplyFrame found = findReplyFrame(received, lastRequest);
    if (found.kind == ReplyFrameKind::Reply)
        return {ReceivedKind::Reply, found.position};
    if (found.kind == ReplyFrameKind::Exception)
        return {ReceivedKind::Exception, found.position, found.exceptionCode};

    const std::uint8_t address = lastRequest[0];
    const auto startsFrame = [&](qsizetype at) {
        return at + 1 < received.size() && isFunctionOf(byteAt(received, at + 1), lastRequest);
    };
    // Whole frames with a good CRC say the most: from this device, or another.
    for (qsizetype at = 0; at < received.size(); ++at) {
        if (!startsFrame(at) || !wholeFrameAt(received, at))
            continue;
        if (byteAt(received, at) == address)
            return {ReceivedKind::AnswersOther, at};
        return {ReceivedKind::OtherDevice, at, 0, byteAt(received, at)};
    }
    // Then the start of the answer: damaged when all of it is there, cut short when not.
    for (qsizetype at = 0; at < received.size(); ++at) {
        if (byteAt(received, at) != address)
            continue;
        if (at + 1 == received.size())
            return {ReceivedKind::Incomplete, at};
        if (!startsFrame(at))
            continue;
        const qsizetype needed = byteAt(received, at + 1) & kExceptionFlag ? kExceptionReplyLength : *replyLength;
        return {at + needed > received.size() ? ReceivedKind::Incomplete : ReceivedKind::Damaged, at};
    }
    return {ReceivedKind::Noise};
}

QString verdictText(const ReceivedVerdict& verdict)
{
    QString text;
    switch (verdict.kind) {
    case ReceivedKind::Reply: text = Words::tr("应答"); break;
    case ReceivedKind::Exception:
        text = Words::tr("异常应答 %1：%2")
                   .arg(hexByte(verdict.exceptionCode), exceptionMeaningText(verdict.exceptionCode));
        break;
    case ReceivedKind::AnswersOther: text = Words::tr("不是本次请求的应答"); break;
    case ReceivedKind::OtherDevice: text = Words::tr("来自其他设备（地址 %1）").arg(verdict.otherAddress); break;
    case ReceivedKind::Damaged: text = Words::tr("应答损坏（校验或字节数不符）"); break;
    case ReceivedKind::Incomplete: text = Words::tr("应答不完整"); break;
    case ReceivedKind::Noise: return Words::tr("杂波，无法识别");
    case ReceivedKind::Unrequested: return Words::tr("无对应请求");
    }
    if (verdict.noiseInFront > 0)
        text += Words::tr("，前有 %1 字节杂波").arg(verdict.noiseInFront);
    return text;
}

QString exceptionMeaningText(int code)
{
    switch (code) {
    case 1: return Words::tr("非法功能码");
    case 2: return Words::tr("非法数据地址");
    case 3: return Words::tr("非法数据值");
    case 4: return Words::tr("从站设备故障");
    case 5: return Words::tr("已确认，设备仍在处理");
    case 6: return Words::tr("从站设备忙");
    case 8: return Words::tr("存储奇偶校验错误");
    case 10: return Words::tr("网关路径不可用");
    case 11: return Words::tr("网关目标设备无响应");
    default: break;
    }
    return Words::tr("未知异常");
}
