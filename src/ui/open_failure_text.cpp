#include "ui/open_failure_text.h"

#include <QCoreApplication>

namespace {

// The reasons, as translators find them.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(OpenFailureText)
};

QString busyText(const std::optional<PortHolder>& holder)
{
    QString text = Words::tr("串口已被其他程序占用");
    if (!holder)
        return text;
    text += Words::tr("（%1，进程 %2）").arg(holder->name).arg(holder->pid);
    if (isBrailleDaemon(*holder)) {
        text += Words::tr("。提示：brltty 是盲文显示服务，不用时可执行 sudo systemctl stop brltty 停止它"
                          "（或 sudo apt remove brltty 卸载），再重新插拔适配器");
    }
    return text;
}

}  // namespace

QString openFailureText(OpenFailure failure, const std::optional<PortHolder>& holder)
{
    switch (failure) {
    case OpenFailure::None:
        return {};
    case OpenFailure::NoSuchDevice:
        return Words::tr("串口设备不存在");
    case OpenFailure::AccessDenied:
        return Words::tr("没有访问串口的权限（Linux 下用户需属于 dialout 组）");
    case OpenFailure::Busy:
        return busyText(holder);
    case OpenFailure::Other:
    // A gateway's reasons: the window opens serial ports only.
    case OpenFailure::ConnectionRefused:
    case OpenFailure::HostUnreachable:
    case OpenFailure::UnknownHost:
    case OpenFailure::ConnectTimedOut:
        break;
    }
    return Words::tr("串口无法打开");
}
