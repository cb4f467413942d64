// Start-up from comm.set, the port list and the save button, over a fake port.
#include "link/settings_location.h"
#include "support/window_fixture.h"
#include "support/ui_actions.h"
#include "ui/lamps.h"
#include "ui/open_failure_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Returns the combo box's chosen index, or -1 when nothing is chosen. An editable box whose text
// was typed over so that it no longer matches the current item also counts as -1.
int selected(const QComboBox* list)
{
    const int index = list->currentIndex();
    return index >= 0 && list->currentText() == list->itemText(index) ? index : -1;
}

}  // namespace

class StartupAndSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void startsFromSavedSettings_data();
    void startsFromSavedSettings();
    void portThatFailsToOpenStillCountsAsReady();
    void portPickReopensWithSavedSpeed();
    void saveWritesExactBytesAndReopens();
    void saveWithoutChosenSpeedWritesFirstEntry();
    void saveWithoutPortAsksForOne();
    void saveReportsPortThatWillNotOpen();
    void saveReportsFileThatCannotBeWritten();
    void firstSaveMakesTheUserFolder();
    void saveNamesHolderOfBusyPort_data();
    void saveNamesHolderOfBusyPort();
};

// Each row writes comm.set with the given content, then states the entries the port and speed
// lists should show. It also gives the numbers the window keeps and the open strings the fake port
// records.
void StartupAndSettingsTest::startsFromSavedSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("portEntry");
    QTest::addColumn<int>("baudEntry");
    QTest::addColumn<int>("commNum");
    QTest::addColumn<int>("commRate");
    QTest::addColumn<QStringList>("opened");

    const QByteArray none;
    // Port n appears at list entry n - 1. The speed list has 9600 at entry 1;
    // saveWritesExactBytesAndReopens shows 19200 at entry 3, and portPickReopensWithSavedSpeed
    // shows 4800 at entry 0.
    QTest::newRow("4,9600") << QByteArray("4,9600\r\n") << 3 << 1 << 4 << 9600 << QStringList{"COM4:9600,N,8,1"};
    // A saved speed of 0 is replaced by 9600, both in the list and in CommRate.
    QTest::newRow("speed 0 becomes 9600") << QByteArray("3,0\r\n") << 2 << 1 << 3 << 9600 << QStringList{"COM3:9600,N,8,1"};
    // A speed that is not in the list leaves the speed list without a selection. The port is still
    // opened at that speed.
    QTest::newRow("unlisted speed 2400") << QByteArray("4,2400\r\n") << 3 << -1 << 4 << 2400 << QStringList{"COM4:2400,N,8,1"};
    QTest::newRow("COM16 at 19200") << QByteArray("16,19200") << 15 << 3 << 16 << 19200 << QStringList{"COM16:19200,N,8,1"};
    // Port 17 lies past the list's last entry, COM16. It is kept in CommNum, but no port is
    // opened.
    QTest::newRow("port not in list") << QByteArray("17,9600\r\n") << -1 << 1 << 17 << 9600 << QStringList{};
    // A null array means no file at all, whereas the next row writes an empty file.
    QTest::newRow("missing file") << none << -1 << 1 << 0 << 9600 << QStringList{};
    QTest::newRow("empty file") << QByteArray("") << -1 << 1 << 0 << 9600 << QStringList{};
    QTest::newRow("garbage") << QByteArray("abc,xyz\r\n") << -1 << 1 << 0 << 9600 << QStringList{};
    // A port number that does not fit in 16 bits reads as 0. A speed that does not fit, in the
    // next row, reads as 9600.
    QTest::newRow("port beyond 16 bits") << QByteArray("70000,9600\r\n") << -1 << 1 << 0 << 9600 << QStringList{};
    QTest::newRow("speed beyond 16 bits") << QByteArray("4,115200\r\n") << 3 << 1 << 4 << 9600 << QStringList{"COM4:9600,N,8,1"};
    QTest::newRow("port 0") << QByteArray("0,9600\r\n") << -1 << 1 << 0 << 9600 << QStringList{};
    // A negative port is kept as it was written, but it matches no entry and nothing is opened.
    QTest::newRow("negative port") << QByteArray("-3,9600\r\n") << -1 << 1 << -3 << 9600 << QStringList{};
    QTest::newRow("speed not a number") << QByteArray("4,abc\r\n") << 3 << 1 << 4 << 9600 << QStringList{"COM4:9600,N,8,1"};
    QTest::newRow("no speed") << QByteArray("4") << 3 << 1 << 4 << 9600 << QStringList{"COM4:9600,N,8,1"};
    QTest::newRow("negative speed") << QByteArray("4,-5\r\n") << 3 << 1 << 4 << 9600 << QStringList{"COM4:9600,N,8,1"};
}

// Builds the window from the row's file and checks the lists, the stored numbers and what was
// opened. It also checks the defaults that start-up always sets.
void StartupAndSettingsTest::startsFromSavedSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(int, portEntry);
    QFETCH(int, baudEntry);
    QFETCH(int, commNum);
    QFETCH(int, commRate);
    QFETCH(QStringList, opened);

    WindowFixture f(content);
    QCOMPARE(selected(f.c().Combo1), portEntry);
    QCOMPARE(selected(f.c().Combo2), baudEntry);
    QCOMPARE(int(f.window->CommNum), commNum);
    QCOMPARE(int(f.window->CommRate), commRate);
    QCOMPARE(f.port.openedWith, opened);
    // The port is open, and portReady is true, exactly when an open string was recorded.
    QCOMPARE(f.port.PortOpen(), !opened.isEmpty());
    QCOMPARE(f.window->portReady(), !opened.isEmpty());
    QCOMPARE(f.port.RThreshold(), 1);
    QCOMPARE(f.c().txtStationID->text(), QStringLiteral("1"));
    QCOMPARE(frontLamp(f.c()), f.c().imgNotConnected);
    QVERIFY(f.boxes.shown.isEmpty());
    // Nothing is written at start-up.
    QCOMPARE(fileContent(f.settingsPath), content.isNull() ? QByteArray() : content);
}

// A saved port that fails to open at start-up raises no box. portReady stays true even though the
// port is closed.
void StartupAndSettingsTest::portThatFailsToOpenStillCountsAsReady()
{
    QTemporaryDir folder;
    const QString path = writeCommSet(folder, "5,9600\r\n");
    FakeCommControl port;
    port.failingPorts.insert(5, CommControl::OpenFailure::NoSuchDevice);
    RecordingMessageBoxes boxes;
    frmMain window(port, boxes, path);

    QCOMPARE(selected(window.controls().Combo1), 4);
    QVERIFY(!port.PortOpen());
    QVERIFY(window.portReady());
    QVERIFY(boxes.shown.isEmpty());
}

// Picking a port from the list reopens at the saved CommRate, not at the speed shown in the list.
// The pick alone does not rewrite the file.
void StartupAndSettingsTest::portPickReopensWithSavedSpeed()
{
    WindowFixture f;
    f.c().Combo2->setCurrentIndex(0);  // 4800, not saved
    pickEntry(f.c().Combo1, 1);
    QCOMPARE(f.port.openedWith.last(), QStringLiteral("COM2:9600,N,8,1"));
    QCOMPARE(int(f.window->CommNum), 2);
    QCOMPARE(int(f.window->CommRate), 9600);
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(fileContent(f.settingsPath), QByteArray("4,9600\r\n"));
}

// Chooses COM5 and 19200, then saves. The file must hold exactly the bytes given, and the port
// must be reopened with the new values.
void StartupAndSettingsTest::saveWritesExactBytesAndReopens()
{
    WindowFixture f;
    f.c().Combo1->setCurrentIndex(4);
    f.c().Combo2->setCurrentIndex(3);
    click(f.c().cmdCom);

    QCOMPARE(fileContent(f.settingsPath), QByteArray::fromHex("352C31393230300D0A"));
    QCOMPARE(f.port.openedWith.last(), QStringLiteral("COM5:19200,N,8,1"));
    QVERIFY(f.port.PortOpen());
    // Reopening sets the receive threshold back to 1, as at start-up.
    QCOMPARE(f.port.RThreshold(), 1);
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].text, QStringLiteral("串口设置保存成功"));
    QCOMPARE(f.boxes.shown[0].title, QStringLiteral("系统提示"));
    QCOMPARE(f.boxes.shown[0].icon, MessageBoxes::Icon::None);
}

// The saved speed 2400 leaves the speed list without a selection, so saving falls back to entry 0,
// 4800. It writes that speed and opens with it.
void StartupAndSettingsTest::saveWithoutChosenSpeedWritesFirstEntry()
{
    WindowFixture f("4,2400\r\n");
    click(f.c().cmdCom);
    QCOMPARE(fileContent(f.settingsPath), QByteArray("4,4800\r\n"));
    QCOMPARE(f.port.openedWith.last(), QStringLiteral("COM4:4800,N,8,1"));
}

// The saved port 17 leaves the port list without a selection. Save then only shows a box: the file
// stays as it was and the port stays closed.
void StartupAndSettingsTest::saveWithoutPortAsksForOne()
{
    WindowFixture f("17,9600\r\n");
    click(f.c().cmdCom);
    QCOMPARE(f.boxes.texts(), QStringList{"请选择端口"});
    QCOMPARE(fileContent(f.settingsPath), QByteArray("17,9600\r\n"));
    QVERIFY(!f.port.PortOpen());

    // Typed text is not a chosen entry either.
    f.c().Combo1->setCurrentIndex(2);
    // The current index is still 2, but the edited text no longer matches entry 2, so selected()
    // gives -1.
    f.c().Combo1->setEditText(QStringLiteral("COM3x"));
    click(f.c().cmdCom);
    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(f.boxes.shown[1].text, QStringLiteral("请选择端口"));
}

// Port 7 refuses to open. The file is still written and portReady stays true, but the success box
// is replaced by a warning that carries the failure text.
void StartupAndSettingsTest::saveReportsPortThatWillNotOpen()
{
    WindowFixture f;
    f.port.failingPorts.insert(7, CommControl::OpenFailure::AccessDenied);
    f.c().Combo1->setCurrentIndex(6);
    click(f.c().cmdCom);

    QCOMPARE(fileContent(f.settingsPath), QByteArray("7,9600\r\n"));
    QVERIFY(f.window->portReady());
    QCOMPARE(f.boxes.shown.size(), 1);
    const auto& box = f.boxes.shown[0];
    QVERIFY(box.text != QStringLiteral("串口设置保存成功"));
    QVERIFY2(box.text.contains(openFailureText(CommControl::OpenFailure::AccessDenied)), qPrintable(box.text));
    QVERIFY(box.text.contains(QStringLiteral("dialout")));
    QCOMPARE(box.icon, MessageBoxes::Icon::Warning);
}

// The file cannot be written, yet the port is still reopened. The only box is a warning in place
// of the success box.
void StartupAndSettingsTest::saveReportsFileThatCannotBeWritten()
{
    QTemporaryDir folder;
    // The settings "folder" is a plain file, so nothing can be created in it,
    // whatever the user's rights.
    const QString notAFolder = folder.filePath("plain-file");
    QFile blocker(notAFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeCommControl port;
    RecordingMessageBoxes boxes;
    // This settings path runs through a plain file, so the save has to fail.
    frmMain window(port, boxes, notAFolder + "/comm.set");

    // Entry 3 is COM4, which the fake port opens without trouble.
    window.controls().Combo1->setCurrentIndex(3);
    click(window.controls().cmdCom);
    QVERIFY(port.PortOpen());
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(boxes.shown[0].text != QStringLiteral("串口设置保存成功"));
    QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("无法保存串口设置")), qPrintable(boxes.shown[0].text));
    QCOMPARE(boxes.shown[0].icon, MessageBoxes::Icon::Warning);
}

void StartupAndSettingsTest::firstSaveMakesTheUserFolder()
{
    // An installed program: no comm.set beside it, no settings folder yet.
    QTemporaryDir program;
    // Stands in for the user's home, so that the settings folder created below starts out missing.
    QTemporaryDir home;
    QVERIFY(program.isValid() && home.isValid());
    const QString userFolder = home.filePath(QStringLiteral(".config/tv4182e"));
    // With no comm.set beside the program, the chosen settings file lies in the user folder.
    const SettingsLocation location = chooseSettingsLocation(program.path(), userFolder, QString());
    {
        FakeCommControl port;
        RecordingMessageBoxes boxes;
        // The window lives in this inner scope so that it is gone before the file is read below.
        frmMain window(port, boxes, location.settingsFile);
        QVERIFY(!port.PortOpen());
        pickEntry(window.controls().Combo1, 3);
        click(window.controls().cmdCom);
        QCOMPARE(boxes.texts(), QStringList{"串口设置保存成功"});
    }
    QCOMPARE(fileContent(userFolder + QStringLiteral("/comm.set")), QByteArray("4,9600\r\n"));
    // Nothing may be written beside the program.
    QVERIFY(QDir(program.path()).isEmpty());

    // The next start finds it there and opens the saved port.
    const SettingsLocation next = chooseSettingsLocation(program.path(), userFolder, QString());
    FakeCommControl port;
    RecordingMessageBoxes boxes;
    frmMain window(port, boxes, next.settingsFile);
    QCOMPARE(port.openedWith, QStringList{"COM4:9600,N,8,1"});
}

// The busy port's holder may be known or not. Each row gives the start of the second line expected
// in the box.
void StartupAndSettingsTest::saveNamesHolderOfBusyPort_data()
{
    QTest::addColumn<std::optional<PortHolder>>("holder");
    QTest::addColumn<QString>("named");

    QTest::newRow("brltty 812") << std::optional<PortHolder>(PortHolder{812, "brltty"})
                                << "串口 COM5 无法打开：串口已被其他程序占用（brltty，进程 812）。提示：";
    QTest::newRow("holder unknown") << std::optional<PortHolder>()
                                    << "串口 COM5 无法打开：串口已被其他程序占用";
}

// Saves onto a busy port 5 and checks the two-line box. The first line confirms the save. The
// second line begins with the holder's text when a holder is known, and is exactly the given text
// when it is not.
void StartupAndSettingsTest::saveNamesHolderOfBusyPort()
{
    QFETCH(std::optional<PortHolder>, holder);
    QFETCH(QString, named);

    WindowFixture f;
    f.port.failingPorts.insert(5, CommControl::OpenFailure::Busy);
    if (holder)
        f.port.holders.insert(5, *holder);
    f.c().Combo1->setCurrentIndex(4);
    // Calls the save handler directly rather than through a click.
    f.window->cmdCom_Click();

    QCOMPARE(f.boxes.shown.size(), 1);
    const QStringList lines = f.boxes.shown[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("串口设置已保存。"));
    QVERIFY2(holder ? lines[1].startsWith(named) : lines[1] == named, qPrintable(lines[1]));
}

QTEST_MAIN(StartupAndSettingsTest)
#include "tst_startup_and_settings.moc"
