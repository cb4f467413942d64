#include "ui/refusal_text.h"

#include <QCoreApplication>

namespace {

// The messages, as translators find them.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(RefusalText)
};

}  // namespace

QString refusalText(RefusalReason reason)
{
    switch (reason) {
    case RefusalReason::AddressNotANumber: return Words::tr("你输入的设备地址格式有误!");
    case RefusalReason::FunctionNotANumber: return Words::tr("你输入的功能码格式有误!");
    case RefusalReason::CountNotANumber: return Words::tr("你输入的数据长度格式有误!");
    case RefusalReason::StartNotANumber: return Words::tr("你输入的起始地址格式有误!");
    case RefusalReason::CountOutOfRange: return Words::tr("你输入的数据长度格式有误,正确的值应该为1-7!");
    // The first names 100 as the lower bound although 50 is accepted;
    // operators know the text, so it stays.
    case RefusalReason::PeriodNotANumber:
        return Words::tr("你输入的定时时长格式有误，应该为数字，值范围为100-60000!");
    case RefusalReason::PeriodOutOfRange:
        return Words::tr("你输入的定时时长格式有误，应该为数字，值范围为50-60000!");
    case RefusalReason::ValueNotWritable: return Words::tr("你输入的值有误!");
    case RefusalReason::CurrentAddressInvalid: return Words::tr("你输入的原设备地址格式有误!");
    case RefusalReason::NewAddressNotANumber: return Words::tr("你输入的目标设备地址格式有误!");
    // The two range messages differ only in the closing "!"; operators know both.
    case RefusalReason::AddressBelowRange: return Words::tr("请指定正确的设备地址，正确值范围为1-35");
    case RefusalReason::NewAddressAboveRange: return Words::tr("请指定正确的设备地址，正确值范围为1-35!");
    }
    return {};
}
