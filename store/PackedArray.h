#pragma once

#include <QByteArray>

#include <cstring>

// Unsigned numbers of one width (1, 2, 4 or 8 bytes) one after another in a byte array:
// a column of value numbers takes the room its largest number needs, and the same bytes
// can be kept in a file and taken back without a conversion. The array widens itself
// when a larger number is set. Copies share the bytes until one of them is changed.
class PackedArray
{
public:
    explicit PackedArray(int width = 1) : m_width(width) {}
    // Over bytes already laid out at this width (for example a file mapped into memory).
    static PackedArray over(const QByteArray &bytes, int width);

    int width() const { return m_width; }
    qsizetype size() const { return m_bytes.size() / m_width; }
    const QByteArray &bytes() const { return m_bytes; }
    // The least width that holds this number.
    static int widthFor(quint64 largest);

    quint64 at(qsizetype i) const
    {
        const char *p = m_bytes.constData() + i * m_width;
        switch (m_width) {
        case 1:
            return quint8(*p);
        case 2:
            return load<quint16>(p);
        case 4:
            return load<quint32>(p);
        default:
            return load<quint64>(p);
        }
    }
    void set(qsizetype i, quint64 value);
    // New places are zero.
    void resize(qsizetype count);
    void append(quint64 value);
    void clear() { m_bytes.clear(); }
    // At least this width from now on; the numbers stay.
    void widen(int width);

private:
    template <typename T> static T load(const char *p)
    {
        T value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }

    QByteArray m_bytes;
    int m_width = 1;
};
