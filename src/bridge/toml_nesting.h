#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How deep a TOML text nests, looked at before any parser sees it: the
// parser walks nested tables and arrays by recursion, so a text of many
// thousand dotted levels would overflow its stack. This file never needs
// more than a few.
inline constexpr int kMostKeyParts = 8;     // a.b.c: 3, in a key or a table's header
inline constexpr int kMostBrackets = 8;     // arrays and inline tables inside one another

struct NestingFault {
    int line = 0;
    int column = 0;
    QString what;
};

// The first place where `text` nests deeper than that, if any.
std::optional<NestingFault> nestingFault(const QByteArray& text);
