#include "bridge/toml_nesting.h"

#include <vector>

namespace {

// A cheap pass over the text that knows only what it must to tell keys from
// values and to skip strings and comments; the parser judges the rest.
class NestingScan {
public:
    explicit NestingScan(const QByteArray& text) : m_text(text) {}

    std::optional<NestingFault> run()
    {
        startLine();
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '\n') {
                advance();
                if (m_open.empty())
                    startLine();
                continue;
            }
            if (c == '#') {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    advance();
                continue;
            }
            if (c == '"' || c == '\'') {
                skipString(c);
                continue;
            }
            if (const auto fault = take(c))
                return fault;
            advance();
        }
        return std::nullopt;
    }

private:
    std::optional<NestingFault> take(char c)
    {
        switch (c) {
        case '[':
        case '{':
            // A header's brackets: [table] and [[array of tables]] open no value.
            if (m_inKey && c == '[' && m_lineStart && m_open.empty()) {
                m_inHeader = true;
                return std::nullopt;
            }
            if (m_inHeader)
                return std::nullopt;
            m_open.push_back(c);
            m_inKey = c == '{';
            m_parts = 1;
            if (int(m_open.size()) > kMostBrackets)
                return fault(QStringLiteral("arrays and inline tables nested more than %1 deep").arg(kMostBrackets));
            break;
        case ']':
        case '}':
            if (m_inHeader && c == ']') {
                m_inHeader = false;
                m_inKey = false;
            } else if (!m_open.empty()) {
                m_open.pop_back();
                m_inKey = false;
            }
            break;
        case ',':
            if (!m_open.empty() && m_open.back() == '{') {
                m_inKey = true;
                m_parts = 1;
            }
            break;
        case '=':
            m_inKey = false;
            break;
        case '.':
            if (m_inKey && ++m_parts > kMostKeyParts)
                return fault(QStringLiteral("a key of more than %1 dotted parts (this file's keys have 2 at most)")
                                 .arg(kMostKeyParts));
            break;
        default:
            break;
        }
        if (c != ' ' && c != '\t' && c != '\r')
            m_lineStart = false;
        return std::nullopt;
    }

    void startLine()
    {
        m_inKey = true;
        m_inHeader = false;
        m_lineStart = true;
        m_parts = 1;
    }

    // Past a string of any of TOML's four kinds; one left open ends the text.
    void skipString(char quote)
    {
        m_lineStart = false;
        const bool multiLine = m_at + 2 < m_text.size() && m_text[m_at + 1] == quote && m_text[m_at + 2] == quote;
        const bool escapes = quote == '"';
        advance(multiLine ? 3 : 1);
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (escapes && c == '\\') {
                advance(2);
                continue;
            }
            if (c == '\n' && !multiLine)
                return;
            if (c == quote && (!multiLine || (m_at + 2 < m_text.size() && m_text[m_at + 1] == quote
                                              && m_text[m_at + 2] == quote))) {
                advance(multiLine ? 3 : 1);
                return;
            }
            advance();
        }
    }

    void advance(qsizetype count = 1)
    {
        for (; count > 0 && m_at < m_text.size(); --count, ++m_at) {
            if (m_text[m_at] == '\n') {
                ++m_line;
                m_column = 1;
            } else if ((m_text[m_at] & 0xC0) != 0x80) {
                ++m_column;  // one a character, not a byte of UTF-8
            }
        }
    }

    NestingFault fault(const QString& what) const { return {m_line, m_column, what}; }

    const QByteArray& m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    int m_column = 1;
    std::vector<char> m_open;  // the arrays and inline tables open here, innermost last
    bool m_inKey = true;
    bool m_inHeader = false;
    bool m_lineStart = true;
    int m_parts = 1;
};

}  // namespace

std::optional<NestingFault> nestingFault(const QByteArray& text)
{
    return NestingScan(text).run();
}
