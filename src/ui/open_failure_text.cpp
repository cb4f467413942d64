#include "ui/open_failure_text.h"

#include "link/comm_control.h"

#include <QCoreApplication>

#include <netdb.h>

#include <cerrno>
#include <cstring>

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

// "5 秒", or "300 毫秒" for a limit of no whole seconds.
QString limitText(std::chrono::milliseconds limit)
{
    if (limit.count() % 1000 == 0)
        return Words::tr("%1 秒").arg(limit.count() / 1000);
    return Words::tr("%1 毫秒").arg(limit.count());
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
    // A gateway's reasons are worded with the gateway (gatewayProblemText).
    case OpenFailure::ConnectionRefused:
    case OpenFailure::HostUnreachable:
    case OpenFailure::UnknownHost:
    case OpenFailure::ConnectTimedOut:
        break;
    }
    return Words::tr("串口无法打开");
}

QString gatewayProblemText(const GatewayProblem& problem)
{
    using enum GatewayProblem::Reason;
    const QString gateway = gatewayName(problem.gateway);
    switch (problem.reason) {
    case None: break;
    case NotAGatewayAddress: return Words::tr("串口设备不存在（%1 不是有效的网关地址）").arg(problem.name);
    case NoGatewaySupport:
        return Words::tr("未安装网关支持模块（在 %2 未找到），无法连接网关 %1").arg(gateway, problem.name);
    case HostNotFound: return Words::tr("找不到网关主机（%1）").arg(gateway);
    case LookupFailed:
        return Words::tr("无法解析网关主机（%1）：%2").arg(gateway, QString::fromLocal8Bit(::gai_strerror(problem.code)));
    case LookupTimedOut: return Words::tr("网关 %1 的主机名在 %2内未能解析").arg(gateway, limitText(problem.limit));
    case NoAnswer: return Words::tr("网关 %1 在 %2内无应答").arg(gateway, limitText(problem.limit));
    case Stopped: return Words::tr("连接网关 %1 时被中止").arg(gateway);
    case ConnectFailed:
        if (problem.code == ECONNREFUSED)
            return Words::tr("网关 %1 拒绝连接").arg(gateway);
        return Words::tr("无法连接网关 %1：%2").arg(gateway, QString::fromLocal8Bit(std::strerror(problem.code)));
    }
    return {};
}

QString portOpenFailureText(const CommControl& port)
{
    if (const std::optional<GatewayProblem> problem = port.lastGatewayProblem();
        problem && problem->reason != GatewayProblem::Reason::None)
        return gatewayProblemText(*problem);
    return openFailureText(port.lastOpenFailure(), port.lastOpenHolder());
}
