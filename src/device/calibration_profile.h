#pragma once

#include "device/answer_values.h"
#include "device/settable_value.h"
#include "protocol/register_numbers.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A copy of one sensor's sixteen calibration parameters, kept in a file so
// that a technician can apply it to the next sensor of the kind, or compare a
// sensor with it. The file is one JSON object:
//   "device": "TV4182E", "saved": the UTC time in ISO 8601, "address": the
//   bus address it was read from, "parameters": each parameter's machine name
//   to its value in the window's units (1.2, -1, 4000).
// Every writable value must pass the parameter's write rule as `set` takes it
// (settableValue); the read-only wind_speed.voltage, a live voltage rather
// than a setting, is kept for the record and need only be a number.

inline constexpr char kProfileDevice[] = "TV4182E";

struct CalibrationProfile {
    int address = 1;
    QDateTime saved;  // UTC
    // Each parameter's value in the window's units, by parameter index.
    std::array<double, kParameterCount> values{};
};

// What the sensor holds now, read from it at `address`.
CalibrationProfile profileFromSensor(const std::vector<ParameterValue>& parameters, int address,
                                     const QDateTime& savedUtc);

// The document's bytes: indented UTF-8 JSON, for a person to read and edit.
QByteArray profileDocument(const CalibrationProfile& profile);

// Why a profile document is refused; `name` says what was wrong where.
enum class ProfileProblem {
    None,
    Unreadable,        // the file could not be read; name: the system's reason
    Damaged,           // not a JSON object; name: the parser's reason, empty when the JSON is no object
    WrongDevice,       // "device" is not "TV4182E"; name: what it says, empty when it is no text
    BadField,          // field: which of "saved" (no ISO 8601 time), "address" (no bus address) or "parameters" (no object); name: its key
    MissingParameter,  // name: the parameter the file does not give
    UnknownParameter,  // name: a name in "parameters" that is no parameter
    NotANumber,        // name: a parameter whose value is not a JSON number
    NotWritable,       // name: a writable parameter whose value its write rule refuses or folds onto another; range: what it takes
    TooLarge,          // larger than kLargestProfileBytes: no profile, and not read further
};

// A profile is a few hundred bytes. A file larger than this is no profile and
// is read no further: a device that never ends would fill the memory.
inline constexpr qint64 kLargestProfileBytes = 1024 * 1024;

// The fields of the file's frame that a BadField problem names.
enum class ProfileField { Saved, Address, Parameters };

struct ProfileRead {
    ProfileProblem problem = ProfileProblem::None;
    QString name;
    std::optional<ProfileField> field;   // BadField only
    std::optional<SettableRange> range;  // NotWritable only: the values the parameter takes
    CalibrationProfile profile;          // whole only when problem is None
};

// Checks the whole document; the first problem found is the refusal.
// The frame ("device", "saved", "address", "parameters") comes first, then
// any unknown name, then each parameter in register order.
ProfileRead readProfileDocument(const QByteArray& document);

// The file, read and checked; a file that cannot be read is Unreadable.
ProfileRead readProfileFile(const QString& path);

// What a path names, following symbolic links. A profile is saved only to a
// regular file or a new name: the save replaces what is there, and a device
// node or a FIFO replaced by a file would break whatever uses it.
enum class SaveTarget { NewName, RegularFile, Directory, CharacterDevice, BlockDevice, Fifo, Socket, Other };
SaveTarget saveTarget(const QString& path);
constexpr bool takesAProfile(SaveTarget target)
{
    return target == SaveTarget::NewName || target == SaveTarget::RegularFile;
}

// Why a profile was not saved.
struct SaveFailure {
    // One that does not take a profile: refused, and left as it was.
    SaveTarget target = SaveTarget::NewName;
    QString reason;  // otherwise: the system's reason
};

// Writes through a temporary file renamed over any old one, so that a failed
// save leaves no half file; nothing on success.
std::optional<SaveFailure> saveProfileFile(const QString& path, const CalibrationProfile& profile);

// The register value a valid profile writes to writable parameter `index`.
std::uint16_t profileRegisterValue(const CalibrationProfile& profile, int index);

// One writable parameter whose value on the sensor differs from the
// profile's, as register values.
struct ParameterChange {
    int index = 0;
    std::uint16_t sensorValue = 0;
    std::uint16_t profileValue = 0;
    bool operator==(const ParameterChange&) const = default;
};

// What applying a valid profile writes: each writable parameter whose value,
// as the window shows it, differs from the sensor's, in index order. An
// unchanged value is not written: the sensor's memory wears with writes.
std::vector<ParameterChange> profileChanges(const CalibrationProfile& profile,
                                            const std::vector<ParameterValue>& sensor);
