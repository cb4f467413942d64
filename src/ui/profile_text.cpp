#include "ui/profile_text.h"

#include "device/settable_value.h"
#include "protocol/register_map.h"
#include "ui/field_captions.h"

#include <QCoreApplication>

namespace {

// The window's words for profiles, as translators find them.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ProfileText)
};

// The name in the file, with the window's caption beside it.
QString named(const QString& name)
{
    const RegisterEntry* entry = parameterNamed(name);
    return entry ? Words::tr("%1（%2）").arg(parameterCaption(indexInKind(entry->reg)), name) : name;
}

}  // namespace

QString parameterCaption(int index)
{
    return fieldCaption(RegisterKind::Parameter, index);
}

QString profileRefusalText(ProfileProblem problem, const QString& name)
{
    switch (problem) {
    case ProfileProblem::None:
        break;
    case ProfileProblem::Unreadable:
        return Words::tr("无法读取文件：%1").arg(name);
    case ProfileProblem::Damaged:
        return name.isEmpty() ? Words::tr("文件内容不是参数表") : Words::tr("文件已损坏（%1）").arg(name);
    case ProfileProblem::WrongDevice:
        return name.isEmpty() ? Words::tr("文件不是 %1 的参数文件").arg(QLatin1String(kProfileDevice))
                              : Words::tr("文件不是 %1 的参数文件（设备为“%2”）").arg(QLatin1String(kProfileDevice), name);
    case ProfileProblem::BadField:
        if (name == QLatin1String("saved"))
            return Words::tr("文件的保存时间“saved”缺失或格式有误");
        if (name == QLatin1String("address"))
            return Words::tr("文件的设备地址“address”缺失或不在1-247之间");
        return Words::tr("文件中没有参数表“parameters”");
    case ProfileProblem::MissingParameter:
        return Words::tr("文件缺少参数 %1").arg(named(name));
    case ProfileProblem::UnknownParameter:
        return Words::tr("文件中的“%1”不是传感器的参数").arg(name);
    case ProfileProblem::NotANumber:
        return Words::tr("参数 %1的值不是数字").arg(named(name));
    case ProfileProblem::NotWritable: {
        const RegisterEntry* entry = parameterNamed(name);
        const std::optional<SettableRange> range = entry ? settableRange(indexInKind(entry->reg)) : std::nullopt;
        if (!range)
            break;
        return Words::tr("参数 %1的值无法写入，值范围为%2-%3")
            .arg(named(name), QString::number(range->lowest, 'g', 10), QString::number(range->highest, 'g', 10));
    }
    }
    return name;
}

QString changeText(const ParameterChange& change)
{
    const DisplayRule rule = parameterEntry(change.index)->display;
    return Words::tr("%1：%2 → %3")
        .arg(parameterCaption(change.index), displayText(rule, change.sensorValue), displayText(rule, change.profileValue));
}
