// The calibration profiles in the window, offered by the context menu of the
// group "传感器校正参数": the sixteen parameters saved to a file, and a
// file's parameters written to the sensor. Both read the sensor first, as
// "批量读参数" does, so the boxes show what it holds; the writes go out one
// at a time as "设置" sends them, each followed by the read of "读出".
#include "app/frm_main.h"

#include "device/calibration_profile.h"
#include "link/comm_control.h"
#include "protocol/register_map.h"
#include "ui/group_menu.h"
#include "ui/profile_text.h"
#include "ui/shown_text.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QStringList>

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

// What went wrong with a request that got no answer.
QString noAnswerText(const ReplyScan& scan)
{
    if (scan.verdict == ReplyVerdict::Exception)
        return frmMain::tr("传感器拒绝（异常码 %1）").arg(scan.exceptionCode);
    return frmMain::tr("1秒内未收到传感器的正确回应");
}

}  // namespace

void frmMain::offerProfiles()
{
    m_qtProfileDialogs = std::make_unique<QtProfileDialogs>(this);
    m_profileDialogs = m_qtProfileDialogs.get();

    auto* save = new QAction(tr("保存参数到文件…"), this);
    save->setObjectName(QStringLiteral("mnuSaveProfile"));
    // Queued: each runs from the event loop after its menu has closed, as
    // its waits for the sensor run the loop while it works.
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

ReplyScan frmMain::awaitAnswer()
{
    const RequestFrame request = m_lastFrame;
    ReplyScan found;
    const auto answered = [](const ReplyScan& scan) {
        return scan.verdict == ReplyVerdict::Answer || scan.verdict == ReplyVerdict::Exception;
    };
    QEventLoop loop;
    m_answerWait = [&](const QByteArray& received) {
        const ReplyScan scan = scanReply(request, received);
        if (answered(scan)) {
            found = scan;
            loop.quit();
        }
    };
    QTimer::singleShot(kProfileReplyWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    m_answerWait = nullptr;
    // A refusal is shorter than the receive threshold of every request, so
    // it raises no event: it waits in the buffer.
    if (!answered(found) && MSComm1.PortOpen()) {
        if (const ReplyScan buffered = scanReply(request, MSComm1.Input()); answered(buffered))
            found = buffered;
    }
    return found;
}

std::optional<std::vector<ParameterValue>> frmMain::readParametersFirst(const QString& title, const QString& notDone)
{
    if (!readAllParameters())
        return std::nullopt;
    const ReplyScan read = awaitAnswer();
    if (read.verdict != ReplyVerdict::Answer) {
        showMessage(tr("读参数时%1，%2").arg(noAnswerText(read), notDone), title, MessageBoxes::Icon::None);
        return std::nullopt;
    }
    return parametersIn(read.frame);
}

void frmMain::saveProfile()
{
    // Its waits run the event loop: a second start meanwhile is ignored.
    if (m_profileRuns || refusedWhilePolling(saveTitle()))
        return;
    const QScopedValueRollback runs(m_profileRuns, true);
    const std::optional<std::vector<ParameterValue>> held = readParametersFirst(saveTitle(), tr("未保存参数。"));
    if (!held)
        return;
    const int address = m_lastFrame[0];
    const QString path = m_profileDialogs->saveFileName(tr("传感器参数-地址%1.json").arg(address));
    if (path.isEmpty())
        return;
    const CalibrationProfile profile = profileFromSensor(*held, address, QDateTime::currentDateTimeUtc());
    if (const std::optional<QString> failure = saveProfileFile(path, profile))
        showMessage(tr("无法保存参数到 %1：%2").arg(nativePath(path), *failure), saveTitle(),
                    MessageBoxes::Icon::Warning);
    else
        showMessage(tr("参数已保存到 %1").arg(nativePath(path)), saveTitle(), MessageBoxes::Icon::None);
}

void frmMain::applyProfile()
{
    if (m_profileRuns || refusedWhilePolling(applyTitle()))
        return;
    const QScopedValueRollback runs(m_profileRuns, true);
    const QString path = m_profileDialogs->openFileName();
    if (path.isEmpty())
        return;
    // The whole file is checked before anything is sent.
    const ProfileRead file = readProfileFile(path);
    if (file.problem != ProfileProblem::None) {
        showMessage(tr("无法使用参数文件 %1：%2。未向传感器发送任何命令。")
                        .arg(nativePath(path), profileRefusalText(file.problem, file.name)),
                    applyTitle(), MessageBoxes::Icon::Warning);
        return;
    }
    const std::optional<std::vector<ParameterValue>> held = readParametersFirst(applyTitle(), tr("未写入参数。"));
    if (!held)
        return;
    const std::vector<ParameterChange> changes = profileChanges(file.profile, *held);
    if (changes.empty()) {
        showMessage(tr("传感器的参数与文件相同，无需写入。"), applyTitle(), MessageBoxes::Icon::None);
        return;
    }
    QStringList lines;
    for (const ParameterChange& change : changes)
        lines << changeText(change);
    const QString question = tr("以下 %1 个参数将写入传感器（传感器的值 → 文件的值）：").arg(changes.size());
    if (m_profileDialogs->confirmWrites(question, lines.join(QLatin1Char('\n'))))
        writeChanges(changes);
}

void frmMain::writeChanges(const std::vector<ParameterChange>& changes)
{
    const int total = int(changes.size());
    QProgressDialog progress(QString(), tr("取消"), 0, total, this);
    progress.setObjectName(QStringLiteral("dlgApplyProgress"));
    progress.setAccessibleName(tr("写入参数进度"));
    progress.setWindowTitle(applyTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    QStringList verified;
    QStringList failed;
    for (int done = 0; done < total; ++done) {
        const ParameterChange& change = changes[std::size_t(done)];
        if (progress.wasCanceled()) {
            failed << tr("%1（已取消，未写入）").arg(changeText(change));
            continue;
        }
        progress.setLabelText(
            tr("正在写入 %1（%2/%3）…").arg(parameterCaption(change.index)).arg(done + 1).arg(total));
        progress.setValue(done);
        const QString failure = writeAndReadBack(change);
        if (failure.isEmpty())
            verified << changeText(change);
        else
            failed << tr("%1（%2）").arg(changeText(change), failure);
    }
    progress.setValue(total);
    progress.close();

    QString report = tr("已写入并核对 %1 个参数。").arg(verified.size());
    if (!verified.isEmpty())
        report += QLatin1Char('\n') + verified.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        report += tr("\n\n以下 %1 个参数未能写入或核对：\n%2").arg(failed.size()).arg(failed.join(QLatin1Char('\n')));
    showMessage(report, applyTitle(), failed.isEmpty() ? MessageBoxes::Icon::None : MessageBoxes::Icon::Warning);
}

QString frmMain::writeAndReadBack(const ParameterChange& change)
{
    const int index = change.index;
    // As the operator would: the value typed into its box, "设置", then "读出".
    showText(m_controls.txtsetValue[index], displayText(parameterEntry(index)->display, change.profileValue));
    cmdSet_Click(index);
    const ReplyScan written = awaitAnswer();
    // Read back whatever the write did, so the box shows what the sensor holds.
    cmdREADS_Click(index);
    const ReplyScan readBack = awaitAnswer();
    if (written.verdict != ReplyVerdict::Answer)
        return tr("写入时%1").arg(noAnswerText(written));
    if (readBack.verdict != ReplyVerdict::Answer)
        return tr("读回时%1").arg(noAnswerText(readBack));
    const int raw = parameterIn(readBack.frame, index).raw;
    if (raw != change.profileValue)
        return tr("读回的值为 %1").arg(displayText(parameterEntry(index)->display, raw));
    return {};
}
