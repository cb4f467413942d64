// The window's words for every reason a port would not open: the texts
// operators have always read, exactly, a busy port's holder by name, and a
// gateway's problems naming the gateway.
#include "ui/open_failure_text.h"

#include <QTest>

#include <cerrno>

using namespace std::chrono_literals;

// Checks, row by row, that openFailureText turns each OpenFailure and an optional port holder into
// the exact text expected, and that gatewayProblemText names the gateway in each gateway problem.
// Each _data slot fills named columns, and the slot of the same name fetches them by name and
// compares. QTEST_APPLESS_MAIN runs both without a QApplication. The metatype declaration lets
// OpenFailure sit in a QTest column.
Q_DECLARE_METATYPE(OpenFailure)

class OpenFailureTextTest : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void gatewayProblems_data();
    void gatewayProblems();
};

void OpenFailureTextTest::texts_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<std::optional<PortHolder>>("holder");
    QTest::addColumn<QString>("text");
    // An empty optional means the holder is not known, so these rows check the text that carries
    // no holder's name.
    const std::optional<PortHolder> nobody;
    using enum OpenFailure;

    QTest::newRow("opened") << None << nobody << QString();
    QTest::newRow("missing device") << NoSuchDevice << nobody << "串口设备不存在";
    // A holder given with a reason other than Busy is expected to be ignored, so the text matches
    // the row without one.
    QTest::newRow("missing device: holder ignored")
        << NoSuchDevice << std::optional<PortHolder>(PortHolder{812, "brltty"}) << "串口设备不存在";
    QTest::newRow("access denied") << AccessDenied << nobody << "没有访问串口的权限（Linux 下用户需属于 dialout 组）";
    QTest::newRow("busy, holder unknown: as before") << Busy << nobody << "串口已被其他程序占用";
    QTest::newRow("busy, minicom 4711") << Busy << std::optional<PortHolder>(PortHolder{4711, "minicom"})
                                        << "串口已被其他程序占用（minicom，进程 4711）";
    // With brltty as the holder, the expected text goes past the name and process number with a
    // hint, while the minicom row above gets none.
    QTest::newRow("busy, brltty: the hint")
        << Busy << std::optional<PortHolder>(PortHolder{812, "brltty"})
        << "串口已被其他程序占用（brltty，进程 812）。提示：brltty 是盲文显示服务，不用时可执行 sudo systemctl stop "
           "brltty 停止它（或 sudo apt remove brltty 卸载），再重新插拔适配器";
    QTest::newRow("other") << Other << nobody << "串口无法打开";
}

void OpenFailureTextTest::texts()
{
    QFETCH(OpenFailure, failure);
    QFETCH(std::optional<PortHolder>, holder);
    QFETCH(QString, text);
    QCOMPARE(openFailureText(failure, holder), text);
}

void OpenFailureTextTest::gatewayProblems_data()
{
    QTest::addColumn<GatewayProblem>("problem");
    QTest::addColumn<QString>("text");
    using enum GatewayProblem::Reason;
    const GatewayAddress gateway{GatewayAddress::Mode::RtuOverTcp, QStringLiteral("gw.local"), 4001};
    // Builds a problem for the one gateway above. The code defaults to 0 and the limit to 0 ms for
    // reasons that use neither.
    const auto problem = [&](GatewayProblem::Reason reason, int code = 0, std::chrono::milliseconds limit = 0ms) {
        GatewayProblem made;
        made.reason = reason;
        made.code = code;
        made.limit = limit;
        made.gateway = gateway;
        return made;
    };

    QTest::newRow("refused") << problem(ConnectFailed, ECONNREFUSED) << "网关 rtu-over-tcp://gw.local:4001 拒绝连接";
    // The limit is written in the unit it was given in: 5 s reads in seconds and 300 ms in
    // milliseconds.
    QTest::newRow("no answer in 5 s") << problem(NoAnswer, 0, 5s) << "网关 rtu-over-tcp://gw.local:4001 在 5 秒内无应答";
    QTest::newRow("no answer in 300 ms") << problem(NoAnswer, 0, 300ms)
                                         << "网关 rtu-over-tcp://gw.local:4001 在 300 毫秒内无应答";
    // ECONNREFUSED has its own wording, but this errno is expected to appear as the system's
    // message text after the gateway.
    QTest::newRow("unreachable") << problem(ConnectFailed, EHOSTUNREACH)
                                 << "无法连接网关 rtu-over-tcp://gw.local:4001：No route to host";
    QTest::newRow("unknown host") << problem(HostNotFound) << "找不到网关主机（rtu-over-tcp://gw.local:4001）";
    // Apart from its reason and name, the malformed problem is left default and carries no
    // gateway. Its text names the string it was given instead.
    GatewayProblem malformed;
    malformed.reason = NotAGatewayAddress;
    malformed.name = QStringLiteral("tcp://gw.local");
    QTest::newRow("malformed name: as a missing device")
        << malformed << "串口设备不存在（tcp://gw.local 不是有效的网关地址）";
}

void OpenFailureTextTest::gatewayProblems()
{
    QFETCH(GatewayProblem, problem);
    QFETCH(QString, text);
    QCOMPARE(gatewayProblemText(problem), text);
}

QTEST_APPLESS_MAIN(OpenFailureTextTest)
#include "tst_open_failure_text.moc"
