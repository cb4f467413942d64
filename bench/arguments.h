#pragma once

#include <map>
#include <string>
#include <vector>

// "--name value" pairs after the mode word; a name given twice keeps the last.
class Arguments {
public:
    explicit Arguments(const std::vector<std::string>& words);

    bool valid() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    std::string text(const std::string& name, const std::string& fallback = {}) const;
    long long number(const std::string& name, long long fallback) const;
    // "50,40,30": whole numbers separated by commas.
    std::vector<int> numbers(const std::string& name, const std::vector<int>& fallback) const;

private:
    std::map<std::string, std::string> m_values;
    std::string m_error;
};
