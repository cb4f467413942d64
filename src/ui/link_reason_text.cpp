#include "ui/link_reason_text.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>

namespace {

struct Words {
    Q_DECLARE_TR_FUNCTIONS(LinkReasonText)
};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QString portLinkFailureText(const PortLinkFailure& failure)
{
    switch (failure.reason) {
    case PortLinkFailure::Reason::CannotMake:
        return Words::tr("无法建立 %1：%2").arg(failure.link, systemReason(failure.systemError));
    case PortLinkFailure::Reason::FolderLeadsNowhere:
        return Words::tr("无法建立 %1：文件夹不存在（%2 → %3）").arg(failure.link, failure.folder, failure.folderTarget);
    case PortLinkFailure::Reason::NotALink:
        return Words::tr("%1 不是链接，未删除").arg(failure.link);
    case PortLinkFailure::Reason::CannotRemove:
        return Words::tr("无法删除 %1：%2").arg(failure.link, systemReason(failure.systemError));
    }
    return {};
}

QString portRouteText(const PortRoute& route)
{
    if (!route.isLink)
        return route.path;
    if (route.device.isEmpty())
        return Words::tr("%1 → %2（设备不在）").arg(route.path, route.named);
    if (route.device == route.named)
        return QStringLiteral("%1 → %2").arg(route.path, route.named);
    return QStringLiteral("%1 → %2 → %3").arg(route.path, route.named, route.device);
}

QString settingsWriteFailureText(const SettingsWriteFailure& failure)
{
    return Words::tr("无法保存串口设置到 %1：%2").arg(QDir::toNativeSeparators(failure.path), failure.systemReason);
}
