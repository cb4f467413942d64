#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files of "TAG NS" lines: the sensor's "rx" and "tx" lines, and the polling
// window's "tick" and "handled" lines.

// The NS of the lines with `tag`, in file order.
std::vector<std::int64_t> readTimestamps(const std::string& path, const std::string& tag);

struct TaggedTimestamps {
    std::string tag;
    const std::vector<std::int64_t>& values;
};

bool writeTimestamps(const std::string& path, const std::vector<TaggedTimestamps>& groups);
