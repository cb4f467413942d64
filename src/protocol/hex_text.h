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

// Received bytes quoted in one line of a message, however many arrived: the
// count, then the bytes' hex text, or only the first and the last
// `edgeBytes` of them when there are more than twice that many:
// "3 bytes: 01 0A FF", "4101 bytes: 2A 5B … 0C 00". A babbling line must not
// turn one error line into megabytes.
QString cappedHexText(const QByteArray& bytes, int edgeBytes = 8);
