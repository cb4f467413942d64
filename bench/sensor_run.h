#pragma once

#include "child_process.h"

#include <optional>
#include <string>
#include <vector>

// A fresh folder under the temporary folder, removed with everything in it.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool valid() const { return !m_path.empty(); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// How the virtual sensor runs for one measurement.
struct SensorSetup {
    int baud = 9600;
    bool paced = false;
    std::string values;            // the six measurement registers, "T,H,L,P,S,D"
    std::optional<int> exitAfter;  // replies before it leaves on its own
    std::vector<std::string> moreSensors;  // further sensors on the line, "ADDRESS[:BAUD]"
    // Behind a gateway instead of on a pseudo-terminal: "tcp://127.0.0.1:0"
    // (Modbus TCP) or "rtu-over-tcp://127.0.0.1:0"; served() names where.
    std::string listen{};
};

// The virtual sensor, publishing COM4 in `folder` and logging when each
// request arrived and each reply left.
class SensorRun {
public:
    SensorRun(std::string simPath, const WorkFolder& folder);

    // Returns once the link exists.
    bool start(const SensorSetup& setup, std::string& error);
    bool waitForExit(std::chrono::milliseconds limit) { return m_process.waitFor(limit); }
    bool running() const { return m_process.running(); }
    // Stops it, which writes the timestamp file out.
    void stop();

    std::string linkPath() const { return m_folder.file("COM4"); }
    // What it said it serves: its COM4 link, or the gateway's address.
    std::string served() const;
    std::string timestampsPath() const { return m_folder.file("sensor-times.log"); }

private:
    std::string m_simPath;
    const WorkFolder& m_folder;
    ChildProcess m_process;
};
