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

QString cappedHexText(const QByteArray& bytes, int edgeBytes)
{
    const qsizetype count = bytes.size();
    const QString counted = count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
    if (count == 0)
        return counted;
    // The reply text without its leading blank.
    const auto hex = [](QByteArrayView part) { return replyHexText(part.toByteArray()).mid(1); };
    if (count <= 2 * qsizetype(edgeBytes))
        return counted + QStringLiteral(": ") + hex(bytes);
    return counted + QStringLiteral(": ") + hex(QByteArrayView(bytes).first(edgeBytes)) + QStringLiteral(" … ")
           + hex(QByteArrayView(bytes).last(edgeBytes));
}
