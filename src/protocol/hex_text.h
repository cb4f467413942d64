#pragma once

#include <QByteArray>
#include <QString>

// One byte as exactly two upper-case hex digits: 10 gives "0A".
QString hexByte(quint8 byte);

// A request as the send box shows it: each byte's two digits followed by a
// blank, so eight bytes give 24 characters ending in a blank.
QString requestHexText(const QByteArray& bytes);

// A reply as the receive box shows it: a blank before each byte's two digits,
// so the text starts with a blank and has none at the end.
QString replyHexText(const QByteArray& bytes);
