/*
 * Turns the results of reading, writing and saving calibration profiles into sentences the window
 * shows, each passed through tr() so translators can find it. Refusals of a profile file,
 * parameter changes and failed writes all name a parameter by its caption from parameterCaption.
 * When the register map knows a file's parameter name, named() adds the window's caption to it.
 * writeFailureText builds its sentences from noAnswerText.
 */
#include "ui/profile_text.h"

#include "device/device_bounds.h"
#include "device/settable_value.h"
#include "protocol/register_map.h"
#include "ui/field_captions.h"

#include <QCoreApplication>

namespace {

// The window's words for profiles, as translators find them.
struct Words {
    // Q_DECLARE_TR_FUNCTIONS gives Words a static tr() with the ProfileText context, so every
    // string here is grouped under that one context.
    Q_DECLARE_TR_FUNCTIONS(ProfileText)
};

// The name in the file, with the window's caption beside it.
QString named(const QString& name)
{
    // parameterNamed gives null for a name the register map does not know, and then the bare name
    // is returned without a caption.
    const RegisterEntry* entry = parameterNamed(name);
    // The caption is found by the entry's index within its register kind and comes first, with the
    // file's name after it in full-width parentheses.
    return entry ? Words::tr("%1（%2）").arg(parameterCaption(indexInKind(entry->reg)), name) : name;
}

}  // namespace

QString parameterCaption(int index)
{
    return fieldCaption(RegisterKind::Parameter, index);
}

QString profileRefusalText(const ProfileRead& refusal)
{
    const QString& name = refusal.name;
    // Each problem returns its own sentence. None, and NotWritable without a range, fall out of
    // the switch to the bare name at the end.
    switch (refusal.problem) {
    case ProfileProblem::None:
        break;
    case ProfileProblem::Unreadable:
        return Words::tr("无法读取文件：%1").arg(name);
    case ProfileProblem::Damaged:
        // An empty name leaves nothing to quote, so a shorter sentence without it is used.
        return name.isEmpty() ? Words::tr("文件内容不是参数表") : Words::tr("文件已损坏（%1）").arg(name);
    case ProfileProblem::WrongDevice:
        // kProfileDevice is the device the file should be for, and a non-empty name is the device
        // the file gives, shown in quotes.
        return name.isEmpty() ? Words::tr("文件不是 %1 的参数文件").arg(QLatin1String(kProfileDevice))
                              : Words::tr("文件不是 %1 的参数文件（设备为“%2”）").arg(QLatin1String(kProfileDevice), name);
    case ProfileProblem::BadField:
        // A BadField refusal with no field set gets the same sentence as Parameters, the missing
        // parameter table.
        switch (refusal.field.value_or(ProfileField::Parameters)) {
        case ProfileField::Saved: return Words::tr("文件的保存时间“saved”缺失或格式有误");
        case ProfileField::Address:
            // The sentence quotes the accepted address bounds, kLowestAddress to
            // kHighestBusAddress.
            return Words::tr("文件的设备地址“address”缺失或不在%1-%2之间").arg(kLowestAddress).arg(kHighestBusAddress);
        case ProfileField::Parameters: break;
        }
        return Words::tr("文件中没有参数表“parameters”");
    case ProfileProblem::MissingParameter:
        return Words::tr("文件缺少参数 %1").arg(named(name));
    case ProfileProblem::UnknownParameter:
        return Words::tr("文件中的“%1”不是传感器的参数").arg(name);
    case ProfileProblem::NotANumber:
        return Words::tr("参数 %1的值不是数字").arg(named(name));
    case ProfileProblem::TooLarge:
        // Integer division gives whole MiB, rounded down: a limit of 3145728 bytes shows as 3.
        return Words::tr("文件大于 %1 MB，不是参数文件").arg(kLargestProfileBytes / (1024 * 1024));
    case ProfileProblem::NotWritable:
        // Without a range there are no bounds to quote, so the bare name is returned.
        if (!refusal.range)
            break;
        // With 'g' and precision 10, the bounds print with up to ten significant digits and no
        // trailing zeros, e.g. 0.5 and 100.
        return Words::tr("参数 %1的值无法写入，值范围为%2-%3")
            .arg(named(name), QString::number(refusal.range->lowest, 'g', 10),
                 QString::number(refusal.range->highest, 'g', 10));
    }
    return name;
}

QString changeText(const ParameterChange& change)
{
    // Both values go through the same display rule so they read alike. The index must name a known
    // parameter, because parameterEntry's result is used directly.
    const DisplayRule rule = parameterEntry(change.index)->display;
    return Words::tr("%1：%2 → %3")
        .arg(parameterCaption(change.index), displayText(rule, change.sensorValue), displayText(rule, change.profileValue));
}

QString noAnswerText(std::optional<int> exceptionCode)
{
    // A code means the sensor answered with an exception. No code means no correct answer came at
    // all.
    if (exceptionCode)
        return Words::tr("传感器拒绝（异常码 %1）").arg(*exceptionCode);
    return Words::tr("1秒内未收到传感器的正确回应");
}

QString writeFailureText(const WriteVerdict& verdict, int index)
{
    using Kind = WriteVerdict::Kind;
    // Verified leaves the switch and gives an empty text. The Unanswered kinds pass no code, so
    // they read as "no answer" rather than as a refusal.
    switch (verdict.kind) {
    case Kind::Verified:
        break;
    case Kind::WriteRefused:
        return Words::tr("写入时%1").arg(noAnswerText(verdict.exceptionCode));
    case Kind::WriteUnanswered:
        return Words::tr("写入时%1").arg(noAnswerText(std::nullopt));
    case Kind::ReadBackRefused:
        return Words::tr("读回时%1").arg(noAnswerText(verdict.exceptionCode));
    case Kind::ReadBackUnanswered:
        return Words::tr("读回时%1").arg(noAnswerText(std::nullopt));
    case Kind::ReadBackDiffers:
        // The read-back value is formatted with the parameter's own display rule. The index must
        // name a known parameter.
        return Words::tr("读回的值为 %1").arg(displayText(parameterEntry(index)->display, verdict.readBack));
    }
    return {};
}

QString saveFailureText(const SaveFailure& failure)
{
    // NewName and RegularFile carry the system's reason. Other kinds say what is at the path, and
    // Other gets the general sentence after the switch.
    switch (failure.target) {
    case SaveTarget::NewName:
    case SaveTarget::RegularFile: return failure.reason;
    case SaveTarget::Directory: return Words::tr("它是目录，不是普通文件");
    case SaveTarget::CharacterDevice: return Words::tr("它是字符设备，不是普通文件");
    case SaveTarget::BlockDevice: return Words::tr("它是块设备，不是普通文件");
    case SaveTarget::Fifo: return Words::tr("它是命名管道，不是普通文件");
    case SaveTarget::Socket: return Words::tr("它是套接字，不是普通文件");
    case SaveTarget::Other: break;
    }
    return Words::tr("它不是普通文件");
}
