#include "device/calibration_profile.h"

#include "device/device_bounds.h"
#include "device/settable_value.h"
#include "protocol/register_map.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <filesystem>

namespace {

const QString kDevice = QStringLiteral("device");
const QString kSaved = QStringLiteral("saved");
const QString kAddress = QStringLiteral("address");
const QString kParameters = QStringLiteral("parameters");
const QString kNoFileName = QStringLiteral("No file name specified");

// The file's numbers have a point for the decimal separator whatever the
// user's locale, as JSON has.
QString shownText(int index, int registerValue)
{
    return displayText(parameterEntry(index)->display, registerValue, QLocale::c());
}

// A value as the write rule reads a typed text: the shortest text that reads
// back as the same double, so 1.2 stays "1.2".
SettableValue settableNumber(double value, int index)
{
    return settableValue(QString::number(value, 'g', QLocale::FloatingPointShortest), index, QLocale::c());
}

ProfileRead refused(ProfileProblem problem, const QString& name = {})
{
    ProfileRead read;
    read.problem = problem;
    read.name = name;
    return read;
}

ProfileRead badField(ProfileField field, const QString& key)
{
    ProfileRead read = refused(ProfileProblem::BadField, key);
    read.field = field;
    return read;
}

std::optional<int> busAddress(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < kLowestAddress || number > kHighestBusAddress)
        return std::nullopt;
    return int(number);
}

}  // namespace

CalibrationProfile profileFromSensor(const std::vector<ParameterValue>& parameters, int address,
                                     const QDateTime& savedUtc)
{
    CalibrationProfile profile;
    profile.address = address;
    profile.saved = savedUtc.toUTC();
    // Through the window's own text, so the file holds exactly what it shows.
    for (const ParameterValue& parameter : parameters)
        profile.values[std::size_t(parameter.index)] = shownText(parameter.index, parameter.raw).toDouble();
    return profile;
}

QByteArray profileDocument(const CalibrationProfile& profile)
{
    QJsonObject parameters;
    for (int index = 0; index < kParameterCount; ++index)
        parameters.insert(parameterName(index), profile.values[std::size_t(index)]);
    const QJsonObject document{
        {kDevice, QLatin1String(kProfileDevice)},
        {kSaved, profile.saved.toUTC().toString(Qt::ISODate)},
        {kAddress, profile.address},
        {kParameters, parameters},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

ProfileRead readProfileDocument(const QByteArray& document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (json.isNull())
        return refused(ProfileProblem::Damaged,
                       QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!json.isObject())
        return refused(ProfileProblem::Damaged);
    const QJsonObject root = json.object();

    const QJsonValue device = root.value(kDevice);
    if (device.toString() != QLatin1String(kProfileDevice))
        return refused(ProfileProblem::WrongDevice, device.toString());

    ProfileRead read;
    read.profile.saved = QDateTime::fromString(root.value(kSaved).toString(), Qt::ISODateWithMs).toUTC();
    if (!read.profile.saved.isValid())
        return badField(ProfileField::Saved, kSaved);
    const std::optional<int> address = busAddress(root.value(kAddress));
    if (!address)
        return badField(ProfileField::Address, kAddress);
    read.profile.address = *address;
    if (!root.value(kParameters).isObject())
        return badField(ProfileField::Parameters, kParameters);
    const QJsonObject parameters = root.value(kParameters).toObject();

    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        if (!parameterNamed(it.key()))
            return refused(ProfileProblem::UnknownParameter, it.key());
    }
    for (int index = 0; index < kParameterCount; ++index) {
        const QString name = parameterName(index);
        if (!parameters.contains(name))
            return refused(ProfileProblem::MissingParameter, name);
        const QJsonValue value = parameters.value(name);
        if (!value.isDouble())
            return refused(ProfileProblem::NotANumber, name);
        if (!parameterEntry(index)->readOnly() && settableNumber(value.toDouble(), index).reason != SettableReason::Settable) {
            ProfileRead notWritable = refused(ProfileProblem::NotWritable, name);
            notWritable.range = settableRange(index);
            return notWritable;
        }
        read.profile.values[std::size_t(index)] = value.toDouble();
    }
    return read;
}

ProfileRead readProfileFile(const QString& path)
{
    // Said here, as Qt says it, rather than by QFile with a warning of its own.
    if (path.isEmpty())
        return refused(ProfileProblem::Unreadable, kNoFileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(ProfileProblem::Unreadable, file.errorString());
    const QByteArray content = file.read(kLargestProfileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(ProfileProblem::Unreadable, file.errorString());
    if (content.size() > kLargestProfileBytes)
        return refused(ProfileProblem::TooLarge);
    return readProfileDocument(content);
}

SaveTarget saveTarget(const QString& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(QFile::encodeName(path).toStdString()), error);
    switch (status.type()) {
    case fs::file_type::regular: return SaveTarget::RegularFile;
    case fs::file_type::directory: return SaveTarget::Directory;
    case fs::file_type::character: return SaveTarget::CharacterDevice;
    case fs::file_type::block: return SaveTarget::BlockDevice;
    case fs::file_type::fifo: return SaveTarget::Fifo;
    case fs::file_type::socket: return SaveTarget::Socket;
    // Nothing there, or nothing to be told (a folder that cannot be searched):
    // the save itself finds out, and says why in the system's words.
    case fs::file_type::not_found:
    case fs::file_type::none: return SaveTarget::NewName;
    default: break;
    }
    return SaveTarget::Other;
}

std::optional<SaveFailure> saveProfileFile(const QString& path, const CalibrationProfile& profile)
{
    const auto failed = [](const QString& reason) { return SaveFailure{SaveTarget::NewName, reason}; };
    if (path.isEmpty())
        return failed(kNoFileName);
    // QSaveFile would rename its temporary file over whatever is there.
    if (const SaveTarget target = saveTarget(path); !takesAProfile(target))
        return SaveFailure{target, {}};
    QSaveFile file(path);
    const QByteArray bytes = profileDocument(profile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return failed(file.errorString());
    // A short final write (a full disk) shows only in the flush; commit alone
    // would rename it over the old file. Qt keeps no reason for it.
    if (!file.flush())
        return failed(qt_error_string(errno));
    if (!file.commit())
        return failed(file.errorString());
    return std::nullopt;
}

std::uint16_t profileRegisterValue(const CalibrationProfile& profile, int index)
{
    return settableNumber(profile.values[std::size_t(index)], index).registerValue.value_or(0);
}

std::vector<ParameterChange> profileChanges(const CalibrationProfile& profile,
                                            const std::vector<ParameterValue>& sensor)
{
    std::vector<ParameterChange> changes;
    for (const ParameterValue& held : sensor) {
        if (parameterEntry(held.index)->readOnly())
            continue;
        const std::uint16_t wanted = profileRegisterValue(profile, held.index);
        // Compared as shown: an offset of 65535 reads as 0, the same as 0.
        if (shownText(held.index, held.raw) != shownText(held.index, wanted))
            changes.push_back({held.index, std::uint16_t(held.raw), wanted});
    }
    return changes;
}
