#include "link/port_assignment.h"
#include "link/port_naming.h"
#include "link/qt_comm_control.h"
#include "support/pty_pair.h"
#include "support/without_capability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// Pseudo-terminals standing in for two USB adapters, each with a name in a
// by-id folder of the test's own.
class TwoAdapters {
public:
    TwoAdapters()
    {
        QDir(m_root.path()).mkdir(QStringLiteral("by-id"));
        first = adapter(m_first, QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
        second = adapter(m_second, QStringLiteral("usb-1a86_USB_Serial-if00-port0"));
    }

    bool isValid() const { return m_root.isValid() && m_first.isValid() && m_second.isValid(); }
    QString path(const QString& name) const { return m_root.filePath(name); }

    PtyPair m_first;
    PtyPair m_second;
    SerialDevice first;
    SerialDevice second;

private:
    SerialDevice adapter(const PtyPair& pty, const QString& stableName)
    {
        SerialDevice device;
        device.path = pty.slavePath();
        device.stableName = m_root.filePath(QStringLiteral("by-id/") + stableName);
        QFile::link(device.path, device.stableName);
        return device;
    }

    QTemporaryDir m_root;
};

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class TestPortAssignment : public QObject {
    Q_OBJECT

private slots:
    void assign_data();
    void assign();
    void replace();
    void remove_data();
    void remove();
    void unwritableFolder_data();
    void unwritableFolder();
};

void TestPortAssignment::assign_data()
{
    QTest::addColumn<bool>("hasStableName");
    QTest::addColumn<int>("number");

    QTest::newRow("stable name preferred, COM4") << true << 4;
    QTest::newRow("no stable name: the device path, COM16") << false << 16;
    QTest::newRow("stable name, COM1, folder made on the way") << true << 1;
}

void TestPortAssignment::assign()
{
    QFETCH(bool, hasStableName);
    QFETCH(int, number);

    TwoAdapters adapters;
    QVERIFY(adapters.isValid());
    SerialDevice device = adapters.first;
    if (!hasStableName)
        device.stableName.clear();
    const QString folder = adapters.path(number == 1 ? QStringLiteral("new/ports") : QStringLiteral("ports"));
    if (number != 1)
        QVERIFY(QDir().mkpath(folder));
    const PortAssignments assignments(folder);

    QCOMPARE(assignments.assign(number, device), std::nullopt);
    const QString link = folder + QStringLiteral("/COM%1").arg(number);
    QCOMPARE(QFile::symLinkTarget(link), hasStableName ? device.stableName : device.path);
    QCOMPARE(assignments.target(number), hasStableName ? device.stableName : device.path);
    QCOMPARE(assignments.numbersOf(device), QList<int>{number});
    QCOMPARE(assignments.numbersOf(adapters.second), QList<int>{});
    QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("COM%1").arg(number)});

    // The port list reaches the adapter through the new link.
    qputenv("TV4182E_PORT_DIR", folder.toLocal8Bit());
    QtCommControl port;
    port.setCommPort(qint16(number));
    port.setPortOpen(true);
    qunsetenv("TV4182E_PORT_DIR");
    QVERIFY(port.PortOpen());
    port.setOutput(QByteArray::fromHex("010300000006c5c8"));
    QTRY_COMPARE(adapters.m_first.receivedFromPort(), QByteArray::fromHex("010300000006c5c8"));
}

void TestPortAssignment::replace()
{
    TwoAdapters adapters;
    QVERIFY(adapters.isValid());
    const PortAssignments assignments(adapters.path(QStringLiteral("ports")));
    QCOMPARE(assignments.assign(4, adapters.first), std::nullopt);
    QCOMPARE(assignments.assign(5, adapters.first), std::nullopt);

    QCOMPARE(assignments.assign(4, adapters.second), std::nullopt);

    QCOMPARE(QFile::symLinkTarget(assignments.linkPath(4)), adapters.second.stableName);
    QCOMPARE(assignments.numbersOf(adapters.first), QList<int>{5});
    QCOMPARE(assignments.numbersOf(adapters.second), QList<int>{4});
    // No temporary link is left behind.
    QCOMPARE(folderEntries(assignments.folder()), (QStringList{"COM4", "COM5"}));
}

void TestPortAssignment::remove_data()
{
    QTest::addColumn<QString>("existing");  // what COM4 is before: "link", "file" or nothing
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("a link: removed, COM5 kept") << "link" << false << QStringList{"COM5"};
    QTest::newRow("nothing there: no failure") << QString() << false << QStringList{"COM5"};
    QTest::newRow("a plain file: kept, reported") << "file" << true << QStringList{"COM4", "COM5"};
}

void TestPortAssignment::remove()
{
    QFETCH(QString, existing);
    QFETCH(bool, fails);
    QFETCH(QStringList, left);

    TwoAdapters adapters;
    QVERIFY(adapters.isValid());
    const PortAssignments assignments(adapters.path(QStringLiteral("ports")));
    QCOMPARE(assignments.assign(5, adapters.second), std::nullopt);
    if (existing == QLatin1String("link"))
        QCOMPARE(assignments.assign(4, adapters.first), std::nullopt);
    if (existing == QLatin1String("file")) {
        QFile file(assignments.linkPath(4));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const std::optional<PortLinkFailure> failure = assignments.remove(4);
    QCOMPARE(failure.has_value(), fails);
    if (fails)
        QCOMPARE(*failure, (PortLinkFailure{.reason = PortLinkFailure::Reason::NotALink, .link = assignments.linkPath(4)}));
    QCOMPARE(folderEntries(assignments.folder()), left);
    QCOMPARE(assignments.numbersOf(adapters.first), QList<int>{});
    QCOMPARE(assignments.numbersOf(adapters.second), QList<int>{5});
}

void TestPortAssignment::unwritableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("systemError");  // 0: the folder is missing behind its link

    QTest::newRow("read-only folder") << "read-only" << EACCES;
    QTest::newRow("folder under a plain file") << "under a file" << ENOTDIR;
    QTest::newRow("folder is a plain file") << "a file" << ENOTDIR;
    // Making the folder would fail with "File exists", which names the link,
    // not the folder missing behind it.
    QTest::newRow("folder is a link to nowhere") << "dangling" << 0;
}

void TestPortAssignment::unwritableFolder()
{
    QFETCH(QString, kind);
    QFETCH(int, systemError);

    TwoAdapters adapters;
    QVERIFY(adapters.isValid());
    QString folder = adapters.path(QStringLiteral("ports"));
    if (kind == QLatin1String("read-only")) {
        const PortAssignments before(folder);
        QCOMPARE(before.assign(4, adapters.first), std::nullopt);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(adapters.path(QStringLiteral("gone")), folder));
    } else {
        QFile plain(adapters.path(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        folder = kind == QLatin1String("a file") ? plain.fileName() : plain.fileName() + QStringLiteral("/ports");
    }
    const PortAssignments assignments(folder);

    std::optional<PortLinkFailure> failure;
    {
        // Root writes anywhere; an operator does not.
        const WithoutCapability asOperator(CAP_DAC_OVERRIDE);
        failure = assignments.assign(4, adapters.second);
    }
    QFile::setPermissions(adapters.path(QStringLiteral("ports")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(failure.has_value());
    QCOMPARE(failure->reason, systemError == 0 ? PortLinkFailure::Reason::FolderLeadsNowhere
                                               : PortLinkFailure::Reason::CannotMake);
    QCOMPARE(failure->systemError, systemError);
    QCOMPARE(failure->link, assignments.linkPath(4));
    // Nothing else changed: the old link stands, no temporary link is left.
    if (kind == QLatin1String("read-only")) {
        QCOMPARE(folderEntries(folder), QStringList{"COM4"});
        QCOMPARE(assignments.target(4), adapters.first.stableName);
    } else if (kind == QLatin1String("dangling")) {
        QCOMPARE(failure->folder, folder);
        QCOMPARE(failure->folderTarget, adapters.path(QStringLiteral("gone")));
        QCOMPARE(folderEntries(adapters.path(QString())), (QStringList{"by-id", "ports"}));
    } else {
        QCOMPARE(folderEntries(adapters.path(QString())), (QStringList{"by-id", "plain"}));
    }
}

QTEST_GUILESS_MAIN(TestPortAssignment)
#include "tst_port_assignment.moc"
