#include "protocol/hex_text.h"

namespace {

QChar hexDigit(int nibble)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    return QLatin1Char(kDigits[nibble & 0x0F]);
}

}  // namespace

QString hexByte(quint8 byte)
{
    QString text(2, QChar());
    text[0] = hexDigit(byte / 16);
    text[1] = hexDigit(byte & 0x0F);
    return text;
}

QString requestHexText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        text += hexByte(static_cast<quint8>(byte));
        text += QLatin1Char(' ');
    }
    return text;
}

QString replyHexText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        text += QLatin1Char(' ');
        text += hexByte(static_cast<quint8>(byte));
    }
    return text;
}
