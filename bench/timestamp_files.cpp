/*
 * Reads and writes files of "TAG NS" lines, one tag and one integer per line.
 */
#include "timestamp_files.h"

#include <fstream>

std::vector<std::int64_t> readTimestamps(const std::string& path, const std::string& tag)
{
    std::vector<std::int64_t> values;
    std::ifstream file(path);
    std::string lineTag;
    long long value = 0;
    // Stops at the first pair that does not parse, or at once if the file is missing, which gives
    // an empty vector.
    while (file >> lineTag >> value) {
        if (lineTag == tag)
            values.push_back(value);
    }
    return values;
}

bool writeTimestamps(const std::string& path, const std::vector<TaggedTimestamps>& groups)
{
    std::ofstream file(path);
    for (const TaggedTimestamps& group : groups) {
        for (const std::int64_t value : group.values)
            file << group.tag << ' ' << value << '\n';
    }
    // False if the file could not be opened or a write failed.
    return bool(file);
}
