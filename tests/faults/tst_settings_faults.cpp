// comm.set on a disk that misbehaves, through the window's save button and
// start-up: the operator is told, the old file stays as it was, and a damaged
// file never opens a port by accident. A sensor listens on COM4 throughout, so
// that a failure can only come from the file.
#include "faults/sensor_bench.h"
#include "support/file_size_limit.h"
#include "support/ui_actions.h"
#include "support/settings_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace faults;

namespace {

const QString kSaved = QStringLiteral("串口设置保存成功");
constexpr int k9600Entry = 1;

void chooseCom4At9600(const SensorBench& bench)
{
    bench.c().Combo1->setCurrentIndex(kCom4Entry);
    bench.c().Combo2->setCurrentIndex(k9600Entry);
}

}  // namespace

class SettingsFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void startsFromDamagedFile_data();
    void startsFromDamagedFile();
};

void SettingsFaultsTest::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QByteArray>("oldContent");
    QTest::addColumn<int>("reason");  // the system's error, which the operator should read

    // The tests may run as root, whom permission bits do not stop; a path
    // under a regular file fails for everyone.
    QTest::newRow("folder is a regular file") << true << QByteArray("3,4800\r\n") << ENOTDIR;
    QTest::newRow("disk full, old file 3,4800") << false << QByteArray("3,4800\r\n") << EFBIG;
    QTest::newRow("disk full, old file of garbage")
        << false << QByteArray::fromHex("00FF2C81FE0D0A7F") << EFBIG;
    QTest::newRow("disk full, old file of huge numbers")
        << false << QByteArray("99999999999999999999,4294967296\r\n") << EFBIG;
}

void SettingsFaultsTest::failedSaveKeepsOldFile()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(QByteArray, oldContent);
    QFETCH(int, reason);
    SensorBench bench;
    QString oldFile;
    if (folderIsAFile) {
        oldFile = bench.folder.filePath(QStringLiteral("plain"));
        QVERIFY(writeFileContent(oldFile, oldContent));
        bench.settingsPath = oldFile + QStringLiteral("/comm.set");
        QVERIFY(bench.start(kSensorValues, QByteArray()));
    } else {
        QVERIFY(bench.start(kSensorValues, oldContent));
        oldFile = bench.settingsPath;
    }

    chooseCom4At9600(bench);
    {
        // While the disk is full the port may not open either: opening it
        // writes a lock file. That is reported in the same box.
        std::optional<FileSizeLimit> diskFull;
        if (!folderIsAFile) {
            diskFull.emplace(4);
            QVERIFY(diskFull->isActive());
        }
        click(bench.c().cmdCom);
    }

    QCOMPARE(fileContent(oldFile), oldContent);
    QCOMPARE(bench.boxes.shown.size(), 1);
    const RecordingMessageBoxes::Shown& box = bench.boxes.shown[0];
    QVERIFY(box.text != kSaved);
    QCOMPARE(box.icon, MessageBoxes::Icon::Warning);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(bench.settingsPath)), qPrintable(box.text));
    QVERIFY2(box.text.contains(qt_error_string(reason)), qPrintable(box.text));

    // With the disk usable again, nothing is stuck: the port opens and answers.
    bench.pickPort(kCom4Entry);
    QVERIFY(bench.port.PortOpen());
    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kFirstValue, kReplyWaitMs);
    QCOMPARE(bench.boxes.shown.size(), 1);
}

void SettingsFaultsTest::startsFromDamagedFile_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("binary garbage") << QByteArray::fromHex("00FF2C81FE0D0A7F");
    // Both read as 4 if cut to 16 or 32 bits, which would open the sensor's port.
    QTest::newRow("port 65540: 4 in 16 bits") << QByteArray("65540,9600\r\n");
    QTest::newRow("port 4294967300: 4 in 32 bits") << QByteArray("4294967300,9600\r\n");
    QTest::newRow("1 MB of digits") << QByteArray(1024 * 1024, '4');
}

void SettingsFaultsTest::startsFromDamagedFile()
{
    QFETCH(QByteArray, content);
    SensorBench bench;
    QVERIFY(bench.start(kSensorValues, content));

    // The window is there with no port chosen and none opened, and says nothing.
    QVERIFY(bench.window);
    QVERIFY(!bench.port.PortOpen());
    QVERIFY(!bench.window->portReady());
    QCOMPARE(bench.window->CommNum, qint16(0));
    QVERIFY(bench.boxes.shown.isEmpty());
    QCOMPARE(bench.c().txtStationID->text(), QStringLiteral("1"));

    // Saving a choice replaces the damaged file and opens the port.
    chooseCom4At9600(bench);
    click(bench.c().cmdCom);
    QCOMPARE(bench.boxes.texts(), QStringList{kSaved});
    QCOMPARE(fileContent(bench.settingsPath), QByteArray("4,9600\r\n"));
    QVERIFY(bench.port.PortOpen());
}

QTEST_MAIN(SettingsFaultsTest)
#include "tst_settings_faults.moc"
