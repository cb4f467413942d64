/*
 * Puts the verdict of a reply scan, and the meaning of a Modbus exception code, into translated
 * text for the window.
 */
#include "ui/verdict_text.h"

#include "protocol/hex_text.h"

#include <QCoreApplication>

namespace {

// This struct exists only to give tr() the translation context ReceivedVerdict for the strings
// below.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ReceivedVerdict)
};

}  // namespace

QString verdictText(const ReplyScan& verdict)
{
    QString text;
    // Noise and NothingAsked return at once without the noise note; every other verdict can gain
    // it.
    switch (verdict.verdict) {
    case ReplyVerdict::Answer: text = Words::tr("应答"); break;
    case ReplyVerdict::Exception:
        // The code is shown as a hex byte followed by its meaning.
        text = Words::tr("异常应答 %1：%2")
                   .arg(hexByte(verdict.exceptionCode), exceptionMeaningText(verdict.exceptionCode));
        break;
    case ReplyVerdict::AnswersOther: text = Words::tr("不是本次请求的应答"); break;
    case ReplyVerdict::OtherDevice: text = Words::tr("来自其他设备（地址 %1）").arg(verdict.otherAddress); break;
    case ReplyVerdict::Damaged: text = Words::tr("应答损坏（校验或字节数不符）"); break;
    case ReplyVerdict::CutShort: text = Words::tr("应答不完整"); break;
    case ReplyVerdict::Noise: return Words::tr("杂波，无法识别");
    case ReplyVerdict::NothingAsked: return Words::tr("无对应请求");
    }
    // For example, CutShort with noiseInFront 2 becomes "应答不完整，前有 2 字节杂波".
    if (verdict.noiseInFront > 0)
        text += Words::tr("，前有 %1 字节杂波").arg(verdict.noiseInFront);
    return text;
}

QString exceptionMeaningText(int code)
{
    // An Unknown reason falls out of the switch to the generic text.
    switch (exceptionReason(code)) {
    case ExceptionReason::IllegalFunction: return Words::tr("非法功能码");
    case ExceptionReason::IllegalDataAddress: return Words::tr("非法数据地址");
    case ExceptionReason::IllegalDataValue: return Words::tr("非法数据值");
    case ExceptionReason::ServerDeviceFailure: return Words::tr("从站设备故障");
    case ExceptionReason::Acknowledge: return Words::tr("已确认，设备仍在处理");
    case ExceptionReason::ServerDeviceBusy: return Words::tr("从站设备忙");
    case ExceptionReason::MemoryParityError: return Words::tr("存储奇偶校验错误");
    case ExceptionReason::GatewayPathUnavailable: return Words::tr("网关路径不可用");
    case ExceptionReason::GatewayTargetFailed: return Words::tr("网关目标设备无响应");
    case ExceptionReason::Unknown: break;
    }
    return Words::tr("未知异常");
}
