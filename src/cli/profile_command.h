#pragma once

#include "cli/cli_options.h"
#include "cli/console.h"
#include "bus/sensor_session.h"
#include "device/calibration_profile.h"

#include <QString>

#include <optional>

class StopSignals;

// The profile commands: save the sixteen parameters to a file, compare the
// sensor with a file, apply a file to the sensor.

// Why a profile file is refused, in the tool's words.
QString profileProblemText(const ProfileRead& refusal);

// The file of profile diff and apply, read and checked whole before the port
// opens: a bad one is said on stderr and nothing is sent. For profile save,
// the path is checked to take a profile (a regular file or a new name).
struct CheckedProfile {
    bool refused = false;
    std::optional<CalibrationProfile> profile;
};
CheckedProfile checkProfileFile(const CliOptions& options, Console& console);

// `profile` is the checked file of diff and apply. `asked` names the command
// in each error line. A stop signal ends apply between parameters: what was
// written and what was not is said on stderr, and the status is a failure.
int runProfileCommand(const CliOptions& options, const std::optional<CalibrationProfile>& profile,
                      SensorSession& session, const StopSignals& stop, Console& console, const QString& asked);
