#include "ui/verdict_text.h"

#include "protocol/hex_text.h"

QString verdictText(const ReplyScan& verdict)
{
    QString text;
    switch (verdict.verdict) {
    case ReplyVerdict::Answer: text = QStringLiteral("应答"); break;
    case ReplyVerdict::Exception:
        text = QStringLiteral("异常应答 %1：%2")
                   .arg(hexByte(verdict.exceptionCode), exceptionMeaningText(verdict.exceptionCode));
        break;
    case ReplyVerdict::AnswersOther: text = QStringLiteral("不是本次请求的应答"); break;
    case ReplyVerdict::OtherDevice: text = QStringLiteral("来自其他设备（地址 %1）").arg(verdict.otherAddress); break;
    case ReplyVerdict::Damaged: text = QStringLiteral("应答损坏（校验或字节数不符）"); break;
    case ReplyVerdict::CutShort: text = QStringLiteral("应答不完整"); break;
    case ReplyVerdict::Noise: return QStringLiteral("杂波，无法识别");
    case ReplyVerdict::NothingAsked: return QStringLiteral("无对应请求");
    }
    if (verdict.noiseInFront > 0)
        text += QStringLiteral("，前有 %1 字节杂波").arg(verdict.noiseInFront);
    return text;
}

QString exceptionMeaningText(int code)
{
    switch (exceptionReason(code)) {
    case ExceptionReason::IllegalFunction: return QStringLiteral("非法功能码");
    case ExceptionReason::IllegalDataAddress: return QStringLiteral("非法数据地址");
    case ExceptionReason::IllegalDataValue: return QStringLiteral("非法数据值");
    case ExceptionReason::ServerDeviceFailure: return QStringLiteral("从站设备故障");
    case ExceptionReason::Acknowledge: return QStringLiteral("已确认，设备仍在处理");
    case ExceptionReason::ServerDeviceBusy: return QStringLiteral("从站设备忙");
    case ExceptionReason::MemoryParityError: return QStringLiteral("存储奇偶校验错误");
    case ExceptionReason::GatewayPathUnavailable: return QStringLiteral("网关路径不可用");
    case ExceptionReason::GatewayTargetFailed: return QStringLiteral("网关目标设备无响应");
    case ExceptionReason::Unknown: break;
    }
    return QStringLiteral("未知异常");
}
