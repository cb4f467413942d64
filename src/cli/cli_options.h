#pragma once

#include "cli/output_format.h"
#include "device/device_bounds.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

enum class Command { Read, Watch, Params, Get, Set, Address, SetAddress, Scan, Profile };

// profile save, diff or apply: the calibration profile file.
enum class ProfileAction { Save, Diff, Apply };

// Everything a run needs, checked: nothing is sent for a command line that
// does not pass.
struct CliOptions {
    QString portName;  // "COMn" or a device path, as typed
    int baudRate = 9600;
    std::uint8_t address = 1;  // the first of `addresses`: the sensor of a command that acts on one
    std::vector<std::uint8_t> addresses{1};  // read, watch: each sensor in turn, in this order
    int timeoutMs = 500;
    bool timeoutGiven = false;  // scan derives a shorter one from the baud otherwise
    int retries = 2;
    OutputFormat format = OutputFormat::Text;
    Command command = Command::Read;
    int periodMs = 1000;         // watch
    int count = 0;               // watch: 0 until stopped
    int parameterIndex = -1;     // get, set
    QString valueText;           // set, as typed
    std::uint16_t writeValue = 0;  // set: the register value, by the parameter's write rule
    std::uint8_t newAddress = 0;   // set-address
    bool trace = false;            // every frame on the line, one line each on stderr
    int scanFrom = 1;              // scan: the addresses tried, from and to
    int scanTo = kHighestBusAddress;
    std::vector<int> scanBauds;    // scan: the bauds tried, in turn; empty: --baud alone
    ProfileAction profileAction = ProfileAction::Save;
    QString profilePath;           // profile: the file, as typed
    bool dryRun = false;           // profile apply: say what would be written, write nothing
};

struct ParsedCommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Refuse;
    CliOptions options;
    QString error;  // Refuse: what was wrong, one line
};

// `arguments` as the program got them, its own name first.
ParsedCommandLine parseCommandLine(const QStringList& arguments);

QString usageText();

// "get temperature.offset" or "read": the command as an error line names it.
QString commandDescription(const CliOptions& options);
