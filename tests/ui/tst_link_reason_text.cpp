// The window's words for the link layer's reasons: port links that could not
// be made or removed, where a port leads, and comm.set not saved.
#include "ui/link_reason_text.h"

#include <QTest>

#include <cerrno>

// These declarations let QTest::addColumn and QFETCH carry the two structs as column types.
Q_DECLARE_METATYPE(PortLinkFailure)
Q_DECLARE_METATYPE(PortRoute)

class LinkReasonTextTest : public QObject {
    Q_OBJECT
private slots:
    void portLinkFailures_data();
    void portLinkFailures();
    void portRoutes_data();
    void portRoutes();
    void settingsNotSaved();
};

void LinkReasonTextTest::portLinkFailures_data()
{
    QTest::addColumn<PortLinkFailure>("failure");
    QTest::addColumn<QString>("text");

    using enum PortLinkFailure::Reason;
    const QString link = QStringLiteral("/p/COM5");
    // The text ends with the system's own message for the errno, here the English one for ENOTDIR,
    // after a full-width colon.
    QTest::newRow("cannot make") << PortLinkFailure{.reason = CannotMake, .link = link, .systemError = ENOTDIR} << "无法建立 /p/COM5：Not a directory";
    // Positional form: reason, link, no system error, then the folder and where it leads, which
    // the text shows in parentheses as "/p → /gone".
    QTest::newRow("folder leads nowhere") << PortLinkFailure{FolderLeadsNowhere, link, 0, "/p", "/gone"}
                                          << "无法建立 /p/COM5：文件夹不存在（/p → /gone）";
    QTest::newRow("not a link") << PortLinkFailure{.reason = NotALink, .link = link} << "/p/COM5 不是链接，未删除";
    QTest::newRow("cannot remove") << PortLinkFailure{.reason = CannotRemove, .link = link, .systemError = EACCES} << "无法删除 /p/COM5：Permission denied";
}

void LinkReasonTextTest::portLinkFailures()
{
    QFETCH(PortLinkFailure, failure);
    QFETCH(QString, text);
    QCOMPARE(portLinkFailureText(failure), text);
}

void LinkReasonTextTest::portRoutes_data()
{
    QTest::addColumn<PortRoute>("route");
    QTest::addColumn<QString>("text");

    // A route that is not a link shows only its path.
    QTest::newRow("built-in port") << PortRoute{.path = "/dev/ttyS3"} << "/dev/ttyS3";
    // When the link's target is the device itself, the device is not named twice.
    QTest::newRow("link to the device") << PortRoute{"/p/COM4", true, "/dev/ttyUSB0", "/dev/ttyUSB0"}
                                        << "/p/COM4 → /dev/ttyUSB0";
    // When the target differs from the device, both hops are shown.
    QTest::newRow("link to a by-id name") << PortRoute{"/p/COM4", true, "/by-id/a", "/dev/ttyUSB1"}
                                          << "/p/COM4 → /by-id/a → /dev/ttyUSB1";
    // With an empty device the text stops at the target and adds a note that the device is not
    // present.
    QTest::newRow("device missing") << PortRoute{"/p/COM8", true, "/p/gone", ""} << "/p/COM8 → /p/gone（设备不在）";
}

void LinkReasonTextTest::portRoutes()
{
    QFETCH(PortRoute, route);
    QFETCH(QString, text);
    QCOMPARE(portRouteText(route), text);
}

void LinkReasonTextTest::settingsNotSaved()
{
    // The first value is the file path and the second the reason; the text joins them after a
    // full-width colon.
    QCOMPARE(settingsWriteFailureText({"/home/op/.config/tv4182e/comm.set", "No space left on device"}),
             QStringLiteral("无法保存串口设置到 /home/op/.config/tv4182e/comm.set：No space left on device"));
}

QTEST_GUILESS_MAIN(LinkReasonTextTest)
#include "tst_link_reason_text.moc"
