// The calibration profiles in the window against the virtual sensor: saved
// and applied through the real context menu of "传感器校正参数", the file
// dialogs and the confirmation answered by the test.
#include "app/frm_main.h"
#include "app/profile_dialogs.h"
#include "device/calibration_profile.h"
#include "link/qt_comm_control.h"
#include "support/ui_actions.h"
#include "support/virtual_sensor_process.h"
#include "support/window_fixture.h"
#include "ui/profile_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString kSaveItem = QStringLiteral("保存参数到文件…");
const QString kApplyItem = QStringLiteral("从文件写入参数…");

// Answers the dialogs and remembers what each asked.
class AnsweredDialogs final : public ProfileDialogs {
public:
    QString saveFileName(const QString& suggestedName) override
    {
        asked << QStringLiteral("save as ") + suggestedName;
        return fileName;
    }
    QString openFileName() override
    {
        asked << QStringLiteral("open");
        return fileName;
    }
    bool confirmWrites(const QString& text, const QString& changes) override
    {
        asked << text + QLatin1Char('\n') + changes;
        return confirms;
    }

    QString fileName;
    bool confirms = true;
    QStringList asked;
};

struct RunningSensor {
    explicit RunningSensor(const QStringList& arguments) : sensor(arguments) { started = sensor.start(); }

    VirtualSensorProcess sensor;
    bool started = false;
};

// The sensor, the window on its port, and a folder for the profile.
struct Bench : RunningSensor, BasicWindowFixture<QtCommControl> {
    explicit Bench(const QStringList& sensorArguments = {}) : RunningSensor(sensorArguments)
    {
        window->setProfileDialogs(dialogs);
        dialogs.fileName = files.filePath(QStringLiteral("profile.json"));
    }

    AnsweredDialogs dialogs;
    QTemporaryDir files;
};

// The operator asks for the calibration group's menu on `control` and takes
// `item`; the item, started once the menu has closed, runs to its end before
// this returns: it waits for the sensor from the event loop.
void chooseFromMenu(frmMain& window, const QString& control, const QString& how, const QString& item,
                    bool toTheEnd = true)
{
    if (!window.isVisible())
        window.show();
    auto* target = window.findChild<QWidget*>(control);
    QVERIFY(target);
    if (how == QLatin1String("right click")) {
        const QPoint at = target->rect().center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QSpontaneKeyEvent::setSpontaneous(&rightClick);
        QApplication::instance()->notify(target, &rightClick);
    } else {
        // Through the window, as a key press comes: the key is the focus's.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        target->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(window.windowHandle(), Qt::Key_Menu);
    }
    QMenu* menu = nullptr;
    const auto shownMenu = [&] {
        for (QMenu* candidate : window.findChildren<QMenu*>(QStringLiteral("mnuCalibration"))) {
            if (candidate->isVisible())
                menu = candidate;
        }
        return menu != nullptr;
    };
    QTRY_VERIFY(shownMenu());
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == item)
            chosen = action;
    }
    QVERIFY2(chosen, qPrintable(item));
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(!menu->isVisible());
    QCoreApplication::processEvents();
    if (toTheEnd)
        QTRY_VERIFY_WITH_TIMEOUT(!window.profileRuns(), 30000);
}

// A profile of the sensor as shipped, with some values changed.
bool writeProfile(const QString& path, const std::map<int, double>& changed)
{
    const std::array<int, kParameterCount> factory{10000, 10000, 0, 4000, 20000, 0, 3000, 0,
                                                   0,     10000, 0, 0, 400,  2000, 0, 3600};
    std::vector<ParameterValue> values;
    for (int index = 0; index < kParameterCount; ++index)
        values.push_back({index, factory[std::size_t(index)]});
    CalibrationProfile profile = profileFromSensor(values, 1, QDateTime::currentDateTimeUtc());
    for (const auto& [index, value] : changed)
        profile.values[std::size_t(index)] = value;
    return !saveProfileFile(path, profile);
}

}  // namespace

class ProfilesInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void savedThroughTheMenu_data();
    void savedThroughTheMenu();
    void noReplyNoFile();
    void appliedThroughTheMenu();
    void cancelledBetweenParameters();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void savedOnlyToARegularFile();
    void refusedWhilePolling();
};

void ProfilesInWindowTest::savedThroughTheMenu_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("how");
    QTest::newRow("right click on the group") << "Frame3" << "right click";
    QTest::newRow("right click on a row's label") << "lblsetValue(7)" << "right click";
    QTest::newRow("menu key in a value box") << "txtsetValue(3)" << "menu key";
    QTest::newRow("menu key on a read button") << "cmdREADS(12)" << "menu key";
}

// The boxes fill from the read, then the file holds what the sensor does.
void ProfilesInWindowTest::savedThroughTheMenu()
{
    QFETCH(QString, control);
    QFETCH(QString, how);
    Bench bench;
    QVERIFY(bench.started);
    for (QLineEdit* box : bench.c().txtsetValue)
        box->setText(QStringLiteral("?"));

    chooseFromMenu(*bench.window, control, how, kSaveItem);
    QCOMPARE(bench.dialogs.asked, QStringList{"save as 传感器参数-地址1.json"});
    QCOMPARE(bench.boxes.texts(), QStringList{"参数已保存到 " + bench.dialogs.fileName});
    QCOMPARE(bench.c().txtsetValue[3]->text(), QStringLiteral("4000"));
    QCOMPARE(bench.c().txtsetValue[15]->text(), QStringLiteral("3600"));
    QCOMPARE(bench.c().txtCommand->text(), QStringLiteral("01 03 00 06 00 11 65 C7 "));

    const ProfileRead saved = readProfileFile(bench.dialogs.fileName);
    QCOMPARE(saved.problem, ProfileProblem::None);
    QCOMPARE(saved.profile.address, 1);
    for (int index = 0; index < kParameterCount; ++index)
        QCOMPARE(QString::number(saved.profile.values[std::size_t(index)], 'f', index == 0 || index == 1 || index == 9 ? 4 : 0),
                 bench.c().txtsetValue[index]->text());
}

void ProfilesInWindowTest::noReplyNoFile()
{
    Bench bench({"--silent"});
    QVERIFY(bench.started);
    chooseFromMenu(*bench.window, QStringLiteral("Frame3"), QStringLiteral("right click"), kSaveItem);
    QCOMPARE(bench.boxes.texts(), QStringList{"读参数时1秒内未收到传感器的正确回应，未保存参数。"});
    QVERIFY(bench.dialogs.asked.isEmpty());
    QVERIFY(!QFile::exists(bench.dialogs.fileName));
}

// Three values differ; the sensor refuses one of them. The other two are
// written and read back, the refusal is reported, and the boxes show what
// the sensor holds.
void ProfilesInWindowTest::appliedThroughTheMenu()
{
    Bench bench({"--refuse-write", "13"});  // temperature.offset
    QVERIFY(bench.started);
    QVERIFY(writeProfile(bench.dialogs.fileName, {{1, 1.2}, {7, -1}, {15, 3500}}));

    chooseFromMenu(*bench.window, QStringLiteral("txtsetValue(7)"), QStringLiteral("menu key"), kApplyItem);
    const QString scale = parameterCaption(1) + QStringLiteral("：1.0000 → 1.2000");
    const QString offset = parameterCaption(7) + QStringLiteral("：0 → -1");
    const QString range = parameterCaption(15) + QStringLiteral("：3600 → 3500");
    QCOMPARE(bench.dialogs.asked, (QStringList{"open", "以下 3 个参数将写入传感器（传感器的值 → 文件的值）：\n" + scale
                                                           + "\n" + offset + "\n" + range}));
    QCOMPARE(bench.boxes.shown.size(), 1);
    QCOMPARE(bench.boxes.shown[0].text, "已写入并核对 2 个参数。\n" + scale + "\n" + range + "\n\n以下 1 个参数未能写入或核对：\n"
                                            + offset + "（写入时传感器拒绝（异常码 3））");
    QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("从文件写入参数"));
    QCOMPARE(bench.boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    QCOMPARE(bench.c().txtsetValue[1]->text(), QStringLiteral("1.2000"));
    QCOMPARE(bench.c().txtsetValue[7]->text(), QStringLiteral("0"));
    QCOMPARE(bench.c().txtsetValue[15]->text(), QStringLiteral("3500"));
    const auto* progress = bench.window->findChild<QProgressDialog*>();
    QVERIFY(!progress || !progress->isVisible());

    // Applied again, only the refused value is offered; declined, nothing is written.
    bench.dialogs.asked.clear();
    bench.dialogs.confirms = false;
    chooseFromMenu(*bench.window, QStringLiteral("Frame3"), QStringLiteral("right click"), kApplyItem);
    QCOMPARE(bench.dialogs.asked, (QStringList{"open", "以下 1 个参数将写入传感器（传感器的值 → 文件的值）：\n" + offset}));
    QCOMPARE(bench.c().txtCommand->text(), QStringLiteral("01 03 00 06 00 11 65 C7 "));
}

// 取消 in the progress box stops between parameters: the write in flight
// finishes with its read-back, the rest are not written.
void ProfilesInWindowTest::cancelledBetweenParameters()
{
    Bench bench({"--delay", "400"});
    QVERIFY(bench.started);
    QVERIFY(writeProfile(bench.dialogs.fileName, {{1, 1.2}, {7, -1}, {15, 3500}}));

    chooseFromMenu(*bench.window, QStringLiteral("Frame3"), QStringLiteral("right click"), kApplyItem, false);
    QProgressDialog* progress = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((progress = bench.window->findChild<QProgressDialog*>()) && progress->isVisible(), 20000);
    QCOMPARE(progress->labelText(), QStringLiteral("正在写入 %1（1/3）…").arg(parameterCaption(1)));
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!bench.window->profileRuns(), 20000);

    const QString scale = parameterCaption(1) + QStringLiteral("：1.0000 → 1.2000");
    const QString offset = parameterCaption(7) + QStringLiteral("：0 → -1");
    const QString range = parameterCaption(15) + QStringLiteral("：3600 → 3500");
    QCOMPARE(bench.boxes.texts(), QStringList{"已写入并核对 1 个参数。\n" + scale + "\n\n以下 2 个参数未能写入或核对：\n" + offset
                                              + "（已取消，未写入）\n" + range + "（已取消，未写入）"});
    QCOMPARE(bench.c().txtsetValue[1]->text(), QStringLiteral("1.2000"));
    QCOMPARE(bench.c().txtsetValue[7]->text(), QStringLiteral("0"));
    QVERIFY(!bench.window->findChild<QProgressDialog*>());
}

void ProfilesInWindowTest::badFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("tail");  // after the profile: blanks make it large
    QTest::addColumn<QString>("reason");
    QTest::newRow("a value not written") << QByteArray() << "参数 " + parameterCaption(9)
                                                                + "（illuminance.scale）的值无法写入，值范围为0-6.5535";
    QTest::newRow("larger than 1 MB") << QByteArray(1024 * 1024, ' ') << QStringLiteral("文件大于 1 MB，不是参数文件");
}

void ProfilesInWindowTest::badFileSendsNothing()
{
    QFETCH(QByteArray, tail);
    QFETCH(QString, reason);
    Bench bench;
    QVERIFY(bench.started);
    QVERIFY(writeProfile(bench.dialogs.fileName, tail.isEmpty() ? std::map<int, double>{{9, 7}} : std::map<int, double>{}));
    QFile file(bench.dialogs.fileName);
    QVERIFY(file.open(QIODevice::Append) && file.write(tail) == tail.size());
    file.close();
    chooseFromMenu(*bench.window, QStringLiteral("Frame3"), QStringLiteral("right click"), kApplyItem);
    QCOMPARE(bench.boxes.texts(),
             QStringList{"无法使用参数文件 " + bench.dialogs.fileName + "：" + reason + "。未向传感器发送任何命令。"});
    QCOMPARE(bench.boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    QCOMPARE(bench.dialogs.asked, QStringList{"open"});
    QVERIFY(bench.c().txtCommand->text().isEmpty());
}

// A FIFO is not replaced by a file: the save is refused and it is left as it was.
void ProfilesInWindowTest::savedOnlyToARegularFile()
{
    Bench bench;
    QVERIFY(bench.started);
    bench.dialogs.fileName = bench.files.filePath(QStringLiteral("fifo"));
    const QByteArray name = QFile::encodeName(bench.dialogs.fileName);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);

    chooseFromMenu(*bench.window, QStringLiteral("Frame3"), QStringLiteral("right click"), kSaveItem);
    QCOMPARE(bench.boxes.texts(), QStringList{"无法保存参数到 " + bench.dialogs.fileName + "：它是命名管道，不是普通文件"});
    QCOMPARE(bench.boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    struct stat status {};
    QCOMPARE(::lstat(name.constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

void ProfilesInWindowTest::refusedWhilePolling()
{
    WindowFixture f;
    AnsweredDialogs dialogs;
    f.window->setProfileDialogs(dialogs);
    f.c().txtTimerSet->setText(QStringLiteral("60000"));
    click(f.c().cmdOneM);
    for (const QString& item : {kSaveItem, kApplyItem})
        chooseFromMenu(*f.window, QStringLiteral("Frame3"), QStringLiteral("right click"), item);
    QCOMPARE(f.boxes.texts(), (QStringList{"正在循环查询，请先按“停止”。", "正在循环查询，请先按“停止”。"}));
    QVERIFY(dialogs.asked.isEmpty());
    QVERIFY(f.port.written.isEmpty());
}

QTEST_MAIN(ProfilesInWindowTest)
#include "tst_profiles_in_window.moc"
