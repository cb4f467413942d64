// The window's words for every reason a port would not open: the texts
// operators have always read, exactly, and a busy port's holder by name.
#include "ui/open_failure_text.h"

#include <QTest>

Q_DECLARE_METATYPE(OpenFailure)

class OpenFailureTextTest : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
};

void OpenFailureTextTest::texts_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<std::optional<PortHolder>>("holder");
    QTest::addColumn<QString>("text");
    const std::optional<PortHolder> nobody;
    using enum OpenFailure;

    QTest::newRow("opened") << None << nobody << QString();
    QTest::newRow("missing device") << NoSuchDevice << nobody << "串口设备不存在";
    QTest::newRow("missing device: holder ignored")
        << NoSuchDevice << std::optional<PortHolder>(PortHolder{812, "brltty"}) << "串口设备不存在";
    QTest::newRow("access denied") << AccessDenied << nobody << "没有访问串口的权限（Linux 下用户需属于 dialout 组）";
    QTest::newRow("busy, holder unknown: as before") << Busy << nobody << "串口已被其他程序占用";
    QTest::newRow("busy, minicom 4711") << Busy << std::optional<PortHolder>(PortHolder{4711, "minicom"})
                                        << "串口已被其他程序占用（minicom，进程 4711）";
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

QTEST_APPLESS_MAIN(OpenFailureTextTest)
#include "tst_open_failure_text.moc"
