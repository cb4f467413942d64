/*
 * Parses "--name value" pairs into a map that text, number and numbers look names up in, each
 * returning its fallback when the name is absent; a value that is not a number makes std::stoll or
 * std::stoi throw.
 */
#include "arguments.h"

#include <sstream>

Arguments::Arguments(const std::vector<std::string>& words)
{
    // Stops at the first word that is not "--"-prefixed or has no value after it, keeping the
    // pairs read before it; "--polls 10 x" keeps polls and records "x" as the error.
    for (std::size_t i = 0; i < words.size(); i += 2) {
        if (words[i].rfind("--", 0) != 0 || i + 1 == words.size()) {
            m_error = "expected --name value, found " + words[i];
            return;
        }
        m_values[words[i].substr(2)] = words[i + 1];
    }
}

std::string Arguments::text(const std::string& name, const std::string& fallback) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? fallback : found->second;
}

long long Arguments::number(const std::string& name, long long fallback) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? fallback : std::stoll(found->second);
}

std::vector<int> Arguments::numbers(const std::string& name, const std::vector<int>& fallback) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return fallback;
    std::vector<int> values;
    std::istringstream list(found->second);
    std::string item;
    while (std::getline(list, item, ','))
        values.push_back(std::stoi(item));
    return values;
}
