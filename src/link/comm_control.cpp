#include "link/comm_control.h"

QString openFailureText(CommControl::OpenFailure failure)
{
    switch (failure) {
    case CommControl::OpenFailure::None:
        return {};
    case CommControl::OpenFailure::NoSuchDevice:
        return QStringLiteral("串口设备不存在");
    case CommControl::OpenFailure::AccessDenied:
        return QStringLiteral("没有访问串口的权限（Linux 下用户需属于 dialout 组）");
    case CommControl::OpenFailure::Busy:
        return QStringLiteral("串口已被其他程序占用");
    case CommControl::OpenFailure::Other:
        break;
    }
    return QStringLiteral("串口无法打开");
}
