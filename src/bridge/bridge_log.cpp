#include "bridge/bridge_log.h"

#include <QList>

#include <cstdio>

namespace {

// TOML's short escapes, and \uXXXX or \UXXXXXXXX for the rest.
void appendEscaped(QString& to, char32_t c)
{
    switch (c) {
    case U'\b': to += QLatin1String("\\b"); return;
    case U'\t': to += QLatin1String("\\t"); return;
    case U'\n': to += QLatin1String("\\n"); return;
    case U'\f': to += QLatin1String("\\f"); return;
    case U'\r': to += QLatin1String("\\r"); return;
    default: break;
    }
    const bool small = c <= 0xFFFF;
    to += small ? QLatin1String("\\u") : QLatin1String("\\U");
    to += QString::number(uint(c), 16).toUpper().rightJustified(small ? 4 : 8, QLatin1Char('0'));
}

// Printable: not a control, format (bidirectional overrides), surrogate,
// unassigned or private character, nor a line or paragraph separator.
bool isPrintable(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return QChar::isPrint(c) && category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

QString escaped(const QString& text, bool quotes)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const char32_t c : text.toUcs4()) {
        if (quotes && (c == U'"' || c == U'\\')) {
            out += QLatin1Char('\\');
            out += QChar(char16_t(c));
        } else if (isPrintable(c)) {
            out += QString::fromUcs4(&c, 1);
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

}  // namespace

void logEvent(const QString& line)
{
    const QByteArray text = (QStringLiteral("tv4182e-bridge: ") + printable(line) + QLatin1Char('\n')).toUtf8();
    // stderr is unbuffered: the line goes out whole, at once.
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
}

QString quoted(const QString& value)
{
    return QLatin1Char('"') + escaped(value, true) + QLatin1Char('"');
}

QString printable(const QString& line)
{
    return escaped(line, false);
}
