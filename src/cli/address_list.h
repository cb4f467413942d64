#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The sensors a command reads, as typed after --address: "7", "1,3,7" or
// "1-5,9". Addresses in the order named, each once: "3,3" and "3-3" are the
// one sensor at 3.
std::optional<std::vector<std::uint8_t>> addressList(const QString& text, int lowest, int highest);
