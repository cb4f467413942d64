#include "cli/profile_command.h"

#include "cli/cli_run.h"
#include "device/device_bounds.h"
#include "device/parameter_write.h"
#include "device/settable_value.h"
#include "english/session_words.h"
#include "link/stop_signals.h"
#include "protocol/register_map.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// The columns of params' text: the name, then the values right-aligned.
constexpr int kNameWidth = 28;
constexpr int kValueWidth = 10;

QString shown(int index, int registerValue)
{
    return displayText(parameterEntry(index)->display, registerValue, QLocale::c());
}

QString changeLine(int index, const QString& from, const QString& to, const QString& note = {})
{
    QString line = parameterName(index).leftJustified(kNameWidth) + from.rightJustified(kValueWidth)
                   + QStringLiteral(" -> ") + to;
    if (!note.isEmpty())
        line += QStringLiteral(" (%1)").arg(note);
    return line + QLatin1Char('\n');
}

QString changeLine(const ParameterChange& change, const QString& note = {})
{
    return changeLine(change.index, shown(change.index, change.sensorValue), shown(change.index, change.profileValue),
                      note);
}

// The read-only voltage is kept for the record: shown, never compared.
QString recordedOnlyLines(const CalibrationProfile& profile, const std::vector<ParameterValue>& sensor)
{
    QString lines;
    for (const ParameterValue& held : sensor) {
        const RegisterEntry* entry = parameterEntry(held.index);
        if (!entry->readOnly())
            continue;
        const QString kept = QString::number(profile.values[std::size_t(held.index)], 'f', 4);
        lines += changeLine(held.index, shown(held.index, held.raw), kept, QStringLiteral("read only, not compared"));
    }
    return lines;
}

QString namesOf(const std::vector<int>& indexes)
{
    QStringList names;
    for (int index : indexes)
        names << parameterName(index);
    return names.join(QStringLiteral(", "));
}

// "a character device"
QString targetText(SaveTarget target)
{
    switch (target) {
    case SaveTarget::NewName:
    case SaveTarget::RegularFile: break;
    case SaveTarget::Directory: return QStringLiteral("a directory");
    case SaveTarget::CharacterDevice: return QStringLiteral("a character device");
    case SaveTarget::BlockDevice: return QStringLiteral("a block device");
    case SaveTarget::Fifo: return QStringLiteral("a FIFO");
    case SaveTarget::Socket: return QStringLiteral("a socket");
    case SaveTarget::Other: break;
    }
    return QStringLiteral("a special file");
}

QString refusedTargetText(SaveTarget target)
{
    return QStringLiteral("it is %1, not a regular file: a profile is saved only to a regular file or a new name")
        .arg(targetText(target));
}

QString saveFailureText(const SaveFailure& failure)
{
    return takesAProfile(failure.target) ? failure.reason : refusedTargetText(failure.target);
}

int save(const CliOptions& options, SensorSession& session, Console& console, const QString& asked)
{
    const Outcome<std::vector<ParameterValue>> read = session.readParameters();
    if (!read.value) {
        console.error(asked + QStringLiteral(": ") + sessionFailureText(read.failure));
        return kExitDeviceFailed;
    }
    const CalibrationProfile profile =
        profileFromSensor(*read.value, options.address, QDateTime::currentDateTimeUtc());
    if (const std::optional<SaveFailure> failure = saveProfileFile(options.profilePath, profile)) {
        console.error(QStringLiteral("%1: cannot write %2: %3").arg(asked, options.profilePath, saveFailureText(*failure)));
        return kExitDeviceFailed;
    }
    console.data(QStringLiteral("saved the %1 parameters of address %2 to %3\n")
                     .arg(kParameterCount)
                     .arg(options.address)
                     .arg(options.profilePath));
    return kExitDone;
}

int diff(const CalibrationProfile& profile, const std::vector<ParameterValue>& sensor, Console& console)
{
    const std::vector<ParameterChange> changes = profileChanges(profile, sensor);
    QString lines = recordedOnlyLines(profile, sensor);
    for (const ParameterChange& change : changes)
        lines += changeLine(change);
    console.data(lines);
    return changes.empty() ? kExitDone : kExitDeviceFailed;
}

// "a, b" for the changes of `report` that `pick` takes; "none" when none.
template <typename Pick>
QString namesIn(const std::vector<AppliedChange>& report, Pick pick)
{
    std::vector<int> indexes;
    for (const AppliedChange& applied : report) {
        if (pick(applied))
            indexes.push_back(applied.change.index);
    }
    return indexes.empty() ? QStringLiteral("none") : namesOf(indexes);
}

bool verified(const AppliedChange& applied)
{
    return applied.verdict && applied.verdict->kind == WriteVerdict::Kind::Verified;
}

int apply(const CliOptions& options, const CalibrationProfile& profile, const std::vector<ParameterValue>& sensor,
          SensorSession& session, const StopSignals& stop, Console& console, const QString& asked)
{
    const std::vector<ParameterChange> changes = profileChanges(profile, sensor);
    if (changes.empty()) {
        console.data(QStringLiteral("nothing to write: every writable parameter holds the profile's value\n"));
        return kExitDone;
    }
    if (options.dryRun) {
        QString lines;
        for (const ParameterChange& change : changes)
            lines += changeLine(change, QStringLiteral("would be written"));
        console.data(lines);
        return kExitDone;
    }
    // One at a time, each read back; a failure leaves the others applied. A
    // stop signal ends it between parameters, as the window's 取消 does: the
    // write in flight finishes with its read-back.
    ApplySequence sequence(session.address(), changes, AfterFailedWrite::Stop);
    while (ParameterWrite* write = sequence.current()) {
        if (stop.stopRequested()) {
            sequence.cancel();
            break;
        }
        const ParameterChange change = *sequence.currentChange();
        const Outcome<ParameterValue> written = session.runWrite(*write);
        sequence.next();
        if (written.value)
            console.data(changeLine(change, QStringLiteral("written, read back")));
        else
            console.error(QStringLiteral("%1: %2: %3").arg(asked, parameterName(change.index), sessionFailureText(written.failure)));
    }
    const std::vector<AppliedChange> report = sequence.report();
    if (sequence.cancelled()) {
        QString said = QStringLiteral("%1: stopped by a signal after %2 of %3 parameters; written and read back: %4")
                           .arg(asked)
                           .arg(sequence.done())
                           .arg(sequence.total())
                           .arg(namesIn(report, verified));
        const auto failed = [](const AppliedChange& applied) { return applied.verdict && !verified(applied); };
        if (std::any_of(report.begin(), report.end(), failed))
            said += QStringLiteral("; failed: ") + namesIn(report, failed);
        said += QStringLiteral("; not written: ")
                + namesIn(report, [](const AppliedChange& applied) { return !applied.verdict; });
        console.error(said);
        return kExitDeviceFailed;
    }
    std::vector<int> failed;
    for (const AppliedChange& applied : report) {
        if (!verified(applied))
            failed.push_back(applied.change.index);
    }
    if (failed.empty())
        return kExitDone;
    console.error(QStringLiteral("%1: %2 of %3 not applied: %4")
                      .arg(asked)
                      .arg(failed.size())
                      .arg(changes.size())
                      .arg(namesOf(failed)));
    return kExitDeviceFailed;
}

}  // namespace

QString profileProblemText(const ProfileRead& refusal)
{
    const QString& name = refusal.name;
    switch (refusal.problem) {
    case ProfileProblem::None:
        break;
    case ProfileProblem::Unreadable:
        return QStringLiteral("cannot be read: %1").arg(name);
    case ProfileProblem::Damaged:
        return name.isEmpty() ? QStringLiteral("damaged: not a JSON object")
                              : QStringLiteral("damaged: %1").arg(name);
    case ProfileProblem::WrongDevice:
        return name.isEmpty() ? QStringLiteral("not a profile of the %1: no \"device\"").arg(QLatin1String(kProfileDevice))
                              : QStringLiteral("not a profile of the %1: its device is \"%2\"")
                                    .arg(QLatin1String(kProfileDevice), name);
    case ProfileProblem::BadField: {
        QString what = QStringLiteral("an object of the parameters");
        switch (refusal.field.value_or(ProfileField::Parameters)) {
        case ProfileField::Saved: what = QStringLiteral("an ISO 8601 time"); break;
        case ProfileField::Address:
            what = QStringLiteral("a bus address %1 to %2").arg(kLowestAddress).arg(kHighestBusAddress);
            break;
        case ProfileField::Parameters: break;
        }
        return QStringLiteral("\"%1\" is missing or not %2").arg(name, what);
    }
    case ProfileProblem::MissingParameter:
        return QStringLiteral("%1 is missing: a profile names all %2 parameters").arg(name).arg(kParameterCount);
    case ProfileProblem::UnknownParameter:
        return QStringLiteral("%1 is no parameter of the sensor (see --help)").arg(name);
    case ProfileProblem::NotANumber:
        return QStringLiteral("%1 is not a number").arg(name);
    case ProfileProblem::TooLarge:
        return QStringLiteral("larger than %1 MB, so no profile (a profile is a few hundred bytes)")
            .arg(kLargestProfileBytes / (1024 * 1024));
    case ProfileProblem::NotWritable:
        if (!refusal.range)
            break;
        return QStringLiteral("%1 is not a value it takes (%2 to %3, as set takes it)")
            .arg(name, QString::number(refusal.range->lowest, 'g', 10), QString::number(refusal.range->highest, 'g', 10));
    }
    return name;
}

CheckedProfile checkProfileFile(const CliOptions& options, Console& console)
{
    if (options.command != Command::Profile)
        return {};
    if (options.profileAction == ProfileAction::Save) {
        const SaveTarget target = saveTarget(options.profilePath);
        if (takesAProfile(target) && !options.profilePath.isEmpty())
            return {};
        console.error(QStringLiteral("%1: %2; nothing was sent")
                          .arg(commandDescription(options), options.profilePath.isEmpty()
                                                                ? QStringLiteral("cannot be written: No file name specified")
                                                                : refusedTargetText(target)));
        return {true, std::nullopt};
    }
    ProfileRead read = readProfileFile(options.profilePath);
    if (read.problem != ProfileProblem::None) {
        console.error(QStringLiteral("%1: %2; nothing was sent")
                          .arg(commandDescription(options), profileProblemText(read)));
        return {true, std::nullopt};
    }
    return {false, std::move(read.profile)};
}

int runProfileCommand(const CliOptions& options, const std::optional<CalibrationProfile>& profile,
                      SensorSession& session, const StopSignals& stop, Console& console, const QString& asked)
{
    if (options.profileAction == ProfileAction::Save || !profile)
        return save(options, session, console, asked);  // diff and apply always come with their file
    const Outcome<std::vector<ParameterValue>> read = session.readParameters();
    if (!read.value) {
        console.error(asked + QStringLiteral(": ") + sessionFailureText(read.failure));
        return kExitDeviceFailed;
    }
    if (options.profileAction == ProfileAction::Diff)
        return diff(*profile, *read.value, console);
    return apply(options, *profile, *read.value, session, stop, console, asked);
}
