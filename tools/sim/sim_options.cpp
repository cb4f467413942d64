#include "sim_options.h"

#include "device/device_bounds.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string_view>

namespace sim {

namespace {

std::optional<int> parseInt(std::string_view text, int lowest, int highest)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<Measurements> parseValues(std::string_view text)
{
    Measurements values{};
    std::size_t index = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<int> value = parseInt(text.substr(0, comma), 0, 65535);
        if (!value || index == values.size())
            return std::nullopt;
        values[index++] = static_cast<std::uint16_t>(*value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (index != values.size())
        return std::nullopt;
    return values;
}

// "ADDRESS" or "ADDRESS:BAUD".
std::optional<BusSensor> parseBusSensor(std::string_view text)
{
    const std::size_t colon = text.find(':');
    const std::optional<int> address = parseInt(text.substr(0, colon), kLowestAddress, kHighestBusAddress);
    if (!address)
        return std::nullopt;
    BusSensor sensor{static_cast<std::uint8_t>(*address), std::nullopt};
    if (colon != std::string_view::npos) {
        sensor.baud = parseInt(text.substr(colon + 1), 300, 4'000'000);
        if (!sensor.baud)
            return std::nullopt;
    }
    return sensor;
}

using Setter = std::function<bool(SimOptions&, std::string_view)>;

Setter intSetter(int lowest, int highest, std::function<void(SimOptions&, int)> store)
{
    return [=](SimOptions& options, std::string_view text) {
        const std::optional<int> value = parseInt(text, lowest, highest);
        if (value)
            store(options, *value);
        return value.has_value();
    };
}

const std::map<std::string_view, Setter>& valueOptions()
{
    static const std::map<std::string_view, Setter> kOptions{
        {"--port", intSetter(1, 255, [](SimOptions& o, int v) { o.port = v; })},
        {"--dir", [](SimOptions& o, std::string_view v) { o.portDir = v; return !v.empty(); }},
        {"--address", intSetter(kLowestAddress, kHighestBusAddress, [](SimOptions& o, int v) { o.address = static_cast<std::uint8_t>(v); })},
        {"--baud", intSetter(300, 4'000'000, [](SimOptions& o, int v) { o.baud = v; })},
        {"--sensor", [](SimOptions& o, std::string_view v) {
             const std::optional<BusSensor> sensor = parseBusSensor(v);
             if (sensor)
                 o.moreSensors.push_back(*sensor);
             return sensor.has_value();
         }},
        {"--values", [](SimOptions& o, std::string_view v) { o.fixedValues = parseValues(v); return o.fixedValues.has_value(); }},
        {"--delay", intSetter(0, 60'000, [](SimOptions& o, int v) { o.delay = std::chrono::milliseconds{v}; })},
        {"--noise", intSetter(0, 4096, [](SimOptions& o, int v) { o.noiseBytes = v; })},
        {"--truncate", intSetter(0, 4096, [](SimOptions& o, int v) { o.truncateTo = v; })},
        {"--drop-every", intSetter(1, 1'000'000, [](SimOptions& o, int v) { o.dropEvery = v; })},
        {"--exit-after", intSetter(1, 1'000'000'000, [](SimOptions& o, int v) { o.exitAfter = v; })},
        {"--exception", intSetter(1, 255, [](SimOptions& o, int v) { o.exceptionCode = static_cast<std::uint8_t>(v); })},
        {"--refuse-write", intSetter(kFirstParameterRegister, kFirstParameterRegister + kParameterCount - 1,
                                     [](SimOptions& o, int v) { o.refusedWrite = v; })},
        {"--timestamps", [](SimOptions& o, std::string_view v) { o.timestampsPath = v; return !v.empty(); }},
        {"--listen", [](SimOptions& o, std::string_view v) { o.listen = parseListenAddress(v); return o.listen.has_value(); }},
    };
    return kOptions;
}

const std::map<std::string_view, bool SimOptions::*>& switchOptions()
{
    static const std::map<std::string_view, bool SimOptions::*> kSwitches{
        {"--paced", &SimOptions::paced},
        {"--silent", &SimOptions::silent},
        {"--split", &SimOptions::split},
        {"--verbose", &SimOptions::verbose},
        {"--own-address-answer", &SimOptions::addressAnswerFromOwnAddress},
    };
    return kSwitches;
}

ParsedOptions failure(std::string error)
{
    ParsedOptions parsed;
    parsed.error = std::move(error);
    return parsed;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, const char* portDirFromEnvironment)
{
    SimOptions options;
    if (portDirFromEnvironment)
        options.portDir = portDirFromEnvironment;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        if (name == "--help" || name == "-h") {
            ParsedOptions parsed;
            parsed.helpRequested = true;
            return parsed;
        }
        if (name == "--version") {
            ParsedOptions parsed;
            parsed.versionRequested = true;
            return parsed;
        }
        if (const auto flag = switchOptions().find(name); flag != switchOptions().end()) {
            options.*(flag->second) = true;
            continue;
        }
        // Both "--port 5" and "--port=5".
        std::optional<std::string_view> value;
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto option = valueOptions().find(name);
        if (option == valueOptions().end())
            return failure("unknown option " + std::string(name));
        if (!value) {
            if (i + 1 == args.size())
                return failure(std::string(name) + " needs a value");
            value = args[++i];
        }
        if (!option->second(options, *value))
            return failure("bad value for " + std::string(name) + ": " + std::string(*value));
    }

    if (options.portDir.empty() && !options.listen)
        return failure("no ports folder: give --dir PATH or set TV4182E_PORT_DIR");
    std::vector<std::uint8_t> addresses{options.address};
    for (const BusSensor& sensor : options.moreSensors) {
        if (std::find(addresses.begin(), addresses.end(), sensor.address) != addresses.end())
            return failure("two sensors at address " + std::to_string(sensor.address));
        addresses.push_back(sensor.address);
    }
    ParsedOptions parsed;
    parsed.options = std::move(options);
    return parsed;
}

std::string usageText()
{
    return "usage: tv4182e-sim [--dir PATH] [--port N] [--address N] [--baud N]\n"
           "                   [--sensor ADDRESS[:BAUD]]...\n"
           "                   [--values T,H,L,P,S,D] [--paced] [--delay MS]\n"
           "                   [--silent] [--noise N] [--truncate K] [--split]\n"
           "                   [--exception CODE] [--refuse-write REG] [--own-address-answer]\n"
           "                   [--drop-every N] [--exit-after N] [--verbose]\n"
           "                   [--timestamps FILE] [--listen tcp://HOST:PORT]\n"
           "       tv4182e-sim --help | --version\n"
           "\n"
           "A virtual TV4182E sensor on a pseudo-terminal, published as the link\n"
           "COMn in the ports folder (--dir, else $TV4182E_PORT_DIR). Prints\n"
           "\"ready <link>\" once the link exists; serves until SIGINT or SIGTERM.\n"
           "\n"
           "  --port N        link name COMn, 1 to 255 (default 4)\n"
           "  --address N     bus address, 1 to 247 (default 1)\n"
           "  --baud N        the sensor's line speed, for frame timing and pacing\n"
           "                  (default 9600); it answers only while the line is set to it\n"
           "  --sensor A[:B]  one more sensor on the same line, at address A and baud B\n"
           "                  (default --baud); repeat for more. Answers to the address\n"
           "                  query sent at once collide, as on a real line\n"
           "  --values ...    six fixed measurement registers instead of drifting ones\n"
           "  --paced         send replies at the line's byte rate\n"
           "  --delay MS      wait before each reply (default 0)\n"
           "  --silent        never answer\n"
           "  --noise N       send N random bytes ahead of each reply\n"
           "  --truncate K    send only the first K bytes of each reply\n"
           "  --split         send each reply in two pieces a few ms apart\n"
           "  --exception C   refuse every request with Modbus exception code C\n"
           "  --refuse-write R refuse every write to parameter register R (6 to 21) with\n"
           "                  exception 3, illegal data value; reads are answered\n"
           "  --own-address-answer\n"
           "                  answer the address query from its own address with\n"
           "                  byte 2 = 2 (\"07 25 02 07 CRC\") instead of \"FA 25 01 07 CRC\"\n"
           "  --drop-every N  leave every Nth request to --address unanswered, as a\n"
           "                  reply lost on the line now and then\n"
           "  --exit-after N  exit after answering N requests\n"
           "  --verbose       print each request and reply as hex on stderr\n"
           "  --timestamps F  write \"rx NS\" as each request arrives and \"tx NS\" as\n"
           "                  each reply's last byte goes out (monotonic clock, ns)\n"
           "  --listen ADDR   serve behind a serial-to-Ethernet gateway on TCP instead of\n"
           "                  on a pty: tcp://HOST:PORT speaks Modbus TCP,\n"
           "                  rtu-over-tcp://HOST:PORT passes RTU frames through; port 0\n"
           "                  takes a free port. Prints \"ready <address>\" once listening\n"
           "  --help          print this text and exit\n"
           "  --version       print the version and exit\n";
}

}  // namespace sim
