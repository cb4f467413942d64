// The calibration profiles in the window, offered by the context menu of the
// group "传感器校正参数": the sixteen parameters saved to a file, and a
// file's parameters written to the sensor. Both read the sensor first, as
// "批量读参数" does, so the boxes show what it holds; the writes go out one
// at a time as "设置" sends them, each followed by the read of "读出".
#include "app/frm_main.h"

#include "device/calibration_profile.h"
#include "device/sensor_operations.h"
#include "link/comm_control.h"
#include "protocol/register_map.h"
#include "protocol/request_description.h"
#include "ui/group_menu.h"
#include "ui/profile_text.h"
#include "ui/shown_text.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QStringList>

#include <utility>

namespace {

// A reply that takes longer than this is taken as none.
constexpr int kProfileReplyWaitMs = 1000;

QString saveTitle()
{
    return frmMain::tr("保存参数到文件");
}

QString applyTitle()
{
    return frmMain::tr("从文件写入参数");
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool answered(const ReplyScan& scan)
{
    return scan.verdict == ReplyVerdict::Answer || scan.verdict == ReplyVerdict::Exception;
}

std::optional<int> refusalCode(const ReplyScan& scan)
{
    return scan.verdict == ReplyVerdict::Exception ? std::optional<int>(scan.exceptionCode) : std::nullopt;
}

StepAnswer stepAnswerOf(const ReplyScan& scan)
{
    switch (scan.verdict) {
    case ReplyVerdict::Answer: return StepAnswer::answered(scan.frame);
    case ReplyVerdict::Exception: return StepAnswer::refused(scan.exceptionCode);
    default: break;
    }
    return StepAnswer::unanswered();
}

}  // namespace

void frmMain::offerProfiles()
{
    m_qtProfileDialogs = std::make_unique<QtProfileDialogs>(this);
    m_profileDialogs = m_qtProfileDialogs.get();
    m_profileReplyWait.setSingleShot(true);
    m_profileReplyWait.setInterval(kProfileReplyWaitMs);
    connect(&m_profileReplyWait, &QTimer::timeout, this, &frmMain::profileReplyWaitEnded);

    auto* save = new QAction(tr("保存参数到文件…"), this);
    save->setObjectName(QStringLiteral("mnuSaveProfile"));
    // Queued: each starts from the event loop once its menu has closed.
    connect(save, &QAction::triggered, this, &frmMain::saveProfile, Qt::QueuedConnection);
    auto* apply = new QAction(tr("从文件写入参数…"), this);
    apply->setObjectName(QStringLiteral("mnuApplyProfile"));
    connect(apply, &QAction::triggered, this, &frmMain::applyProfile, Qt::QueuedConnection);
    offerInContextMenu(findChild<QGroupBox*>(QStringLiteral("Frame3")), {save, apply},
                       QStringLiteral("mnuCalibration"));
}

void frmMain::setProfileDialogs(ProfileDialogs& dialogs)
{
    m_profileDialogs = &dialogs;
}

bool frmMain::refusedWhilePolling(const QString& title)
{
    if (!Timer2.isActive())
        return false;
    showMessage(tr("正在循环查询，请先按“停止”。"), title, MessageBoxes::Icon::None);
    return true;
}

void frmMain::runProfileStep(const std::function<void()>& step)
{
    m_profileRuns = true;
    step();
    // A step that left no answer awaited was the flow's last.
    m_profileRuns = bool(m_answerThen);
}

void frmMain::awaitAnswer(AnswerStep then)
{
    m_awaitedFrame = m_lastFrame;
    m_answerThen = std::move(then);
    m_profileReplyWait.start();
}

void frmMain::profileBytesReceived(const QByteArray& received)
{
    if (!m_answerThen)
        return;
    if (const ReplyScan scan = scanReply(m_awaitedFrame, received); answered(scan))
        answerAwaited(scan);
}

void frmMain::profileReplyWaitEnded()
{
    if (!m_answerThen)
        return;
    ReplyScan found;
    // A refusal is shorter than the receive threshold of every request, so
    // it raises no event: it waits in the buffer.
    if (MSComm1.PortOpen()) {
        if (const ReplyScan buffered = scanReply(m_awaitedFrame, MSComm1.Input()); answered(buffered))
            found = buffered;
    }
    answerAwaited(found);
}

void frmMain::answerAwaited(const ReplyScan& scan)
{
    m_profileReplyWait.stop();
    // The flow goes on once the port's event (or the timer's) has ended, so
    // that each step sees the window as the event left it.
    QMetaObject::invokeMethod(
        this, [this, then = std::exchange(m_answerThen, {}), scan] { runProfileStep([&] { then(scan); }); },
        Qt::QueuedConnection);
}

void frmMain::readParametersFirst(const QString& title, const QString& notDone, HeldParameters then)
{
    const std::optional<std::uint8_t> address = readAllParameters();
    if (!address)
        return;
    awaitAnswer([this, title, notDone, then = std::move(then), address = *address](const ReplyScan& read) {
        if (read.verdict != ReplyVerdict::Answer) {
            showMessage(tr("读参数时%1，%2").arg(noAnswerText(refusalCode(read)), notDone), title,
                        MessageBoxes::Icon::None);
            return;
        }
        then(parametersIn(read.frame), address);
    });
}

void frmMain::saveProfile()
{
    // A second start while one runs is ignored.
    if (m_profileRuns || refusedWhilePolling(saveTitle()))
        return;
    runProfileStep([this] {
        readParametersFirst(saveTitle(), tr("未保存参数。"),
                            [this](const std::vector<ParameterValue>& held, std::uint8_t address) {
                                saveHeldParameters(held, address);
                            });
    });
}

void frmMain::saveHeldParameters(const std::vector<ParameterValue>& held, std::uint8_t address)
{
    const QString path = m_profileDialogs->saveFileName(tr("传感器参数-地址%1.json").arg(address));
    if (path.isEmpty())
        return;
    const CalibrationProfile profile = profileFromSensor(held, address, QDateTime::currentDateTimeUtc());
    if (const std::optional<SaveFailure> failure = saveProfileFile(path, profile))
        showMessage(tr("无法保存参数到 %1：%2").arg(nativePath(path), saveFailureText(*failure)), saveTitle(),
                    MessageBoxes::Icon::Warning);
    else
        showMessage(tr("参数已保存到 %1").arg(nativePath(path)), saveTitle(), MessageBoxes::Icon::None);
}

void frmMain::applyProfile()
{
    if (m_profileRuns || refusedWhilePolling(applyTitle()))
        return;
    runProfileStep([this] {
        const QString path = m_profileDialogs->openFileName();
        if (path.isEmpty())
            return;
        // The whole file is checked before anything is sent.
        const ProfileRead file = readProfileFile(path);
        if (file.problem != ProfileProblem::None) {
            showMessage(tr("无法使用参数文件 %1：%2。未向传感器发送任何命令。")
                            .arg(nativePath(path), profileRefusalText(file)),
                        applyTitle(), MessageBoxes::Icon::Warning);
            return;
        }
        readParametersFirst(applyTitle(), tr("未写入参数。"),
                            [this, profile = file.profile](const std::vector<ParameterValue>& held, std::uint8_t address) {
                                applyToHeld(profile, held, address);
                            });
    });
}

void frmMain::applyToHeld(const CalibrationProfile& profile, const std::vector<ParameterValue>& held,
                          std::uint8_t address)
{
    const std::vector<ParameterChange> changes = profileChanges(profile, held);
    if (changes.empty()) {
        showMessage(tr("传感器的参数与文件相同，无需写入。"), applyTitle(), MessageBoxes::Icon::None);
        return;
    }
    QStringList lines;
    for (const ParameterChange& change : changes)
        lines << changeText(change);
    const QString question = tr("以下 %1 个参数将写入传感器（传感器的值 → 文件的值）：").arg(changes.size());
    if (m_profileDialogs->confirmWrites(question, lines.join(QLatin1Char('\n'))))
        writeChanges(changes, address);
}

void frmMain::writeChanges(const std::vector<ParameterChange>& changes, std::uint8_t address)
{
    // Read back whatever a write did, so that the boxes show what the sensor holds.
    m_apply.emplace(address, changes, AfterFailedWrite::ReadBack);
    m_applyProgress = new QProgressDialog(QString(), tr("取消"), 0, m_apply->total(), this);
    m_applyProgress->setObjectName(QStringLiteral("dlgApplyProgress"));
    m_applyProgress->setAccessibleName(tr("写入参数进度"));
    m_applyProgress->setWindowTitle(applyTitle());
    m_applyProgress->setWindowModality(Qt::WindowModal);
    m_applyProgress->setMinimumDuration(0);
    m_applyProgress->setAutoReset(false);
    m_applyProgress->setAutoClose(false);
    writeNextChange();
}

void frmMain::writeNextChange()
{
    // 取消 stops between parameters: the rest are not written.
    if (m_applyProgress->wasCanceled())
        m_apply->cancel();
    const ParameterChange* change = m_apply->currentChange();
    if (!change) {
        reportWrites();
        return;
    }
    m_applyProgress->setLabelText(tr("正在写入 %1（%2/%3）…")
                                      .arg(parameterCaption(change->index))
                                      .arg(m_apply->done() + 1)
                                      .arg(m_apply->total()));
    m_applyProgress->setValue(m_apply->done());
    sendWriteStep();
}

void frmMain::sendWriteStep()
{
    // The step's own request, sent as 设置 and 读出 send theirs: nothing
    // typed into a box to be parsed back.
    const ParameterWrite& write = *m_apply->current();
    const SensorRequest request = *write.request();
    if (write.step() == ParameterWrite::Step::Write) {
        sendSequenceB(request);
    } else if (sendSequenceA(request)) {
        // The read-back's answer lands in the parameter's box.
        ParamIndex = qint16(*request.parameterIndex);
    }
    awaitAnswer([this](const ReplyScan& scan) {
        ParameterWrite& inHand = *m_apply->current();
        inHand.take(stepAnswerOf(scan));
        if (!inHand.verdict()) {
            sendWriteStep();
            return;
        }
        m_apply->next();
        writeNextChange();
    });
}

void frmMain::reportWrites()
{
    m_applyProgress->setValue(m_apply->total());
    m_applyProgress->close();
    delete std::exchange(m_applyProgress, nullptr);

    QStringList verified;
    QStringList failed;
    for (const AppliedChange& applied : m_apply->report()) {
        if (!applied.verdict)
            failed << tr("%1（已取消，未写入）").arg(changeText(applied.change));
        else if (applied.verdict->kind == WriteVerdict::Kind::Verified)
            verified << changeText(applied.change);
        else
            failed << tr("%1（%2）").arg(changeText(applied.change),
                                                    writeFailureText(*applied.verdict, applied.change.index));
    }
    m_apply.reset();

    QString report = tr("已写入并核对 %1 个参数。").arg(verified.size());
    if (!verified.isEmpty())
        report += QLatin1Char('\n') + verified.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        report += tr("\n\n以下 %1 个参数未能写入或核对：\n%2").arg(failed.size()).arg(failed.join(QLatin1Char('\n')));
    showMessage(report, applyTitle(), failed.isEmpty() ? MessageBoxes::Icon::None : MessageBoxes::Icon::Warning);
}
