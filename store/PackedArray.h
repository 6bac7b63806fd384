#pragma once

#include <QByteArray>

#include <cstring>

// Unsigned numbers of one width (1, 2, 4 or 8 bytes) one after another in a byte array:
// a column of value numbers takes the room its largest number needs, and the same bytes
// can be kept in a file and taken back without a conversion. An array made over bytes held
// elsewhere (a file mapped into memory) leaves them as they are and keeps the numbers
// appended since apart; a number set among them copies them first. The array widens itself
// when a larger number is set. Copies share their bytes until one of them is changed.
class PackedArray
{
public:
    explicit PackedArray(int width = 1) : m_width(width) {}
    // Over bytes already laid out at this width.
    static PackedArray over(const QByteArray &bytes, int width);

    qsizetype size() const { return m_baseSize + m_count; }
    // The least width that holds this number.
    static int widthFor(quint64 largest);
    // The width every number fits in.
    int width() const { return m_baseSize ? qMax(m_baseWidth, m_width) : m_width; }

    quint64 at(qsizetype i) const
    {
        if (i < m_baseSize)
            return load(m_base.constData(), m_baseWidth, i);
        return load(m_bytes.constData(), m_width, i - m_baseSize);
    }
    // Calls f(i, number) for every number in turn, a walk without a test of width per number.
    template <typename F> void forEach(F &&f) const
    {
        walk(m_base.constData(), m_baseWidth, m_baseSize, 0, f);
        walk(m_bytes.constData(), m_width, m_count, m_baseSize, f);
    }
    void set(qsizetype i, quint64 value);
    void append(quint64 value);
    void clear();
    // The same numbers in memory of its own, at one width.
    PackedArray owned() const;
    // The numbers from `from` on, at the array's width, appended to out.
    void appendBytes(QByteArray &out, qsizetype from, qsizetype count) const;

private:
    static quint64 load(const char *data, int width, qsizetype i)
    {
        const char *p = data + i * width;
        switch (width) {
        case 1:
            return quint8(*p);
        case 2:
            return read<quint16>(p);
        case 4:
            return read<quint32>(p);
        default:
            return read<quint64>(p);
        }
    }
    template <typename T, typename F> static void walkAs(const char *data, qsizetype count, qsizetype first, F &f)
    {
        for (qsizetype i = 0; i < count; ++i)
            f(first + i, quint64(read<T>(data + i * qsizetype(sizeof(T)))));
    }
    template <typename F> static void walk(const char *data, int width, qsizetype count, qsizetype first, F &f)
    {
        switch (width) {
        case 1:
            return walkAs<quint8>(data, count, first, f);
        case 2:
            return walkAs<quint16>(data, count, first, f);
        case 4:
            return walkAs<quint32>(data, count, first, f);
        default:
            return walkAs<quint64>(data, count, first, f);
        }
    }
    template <typename T> static T read(const char *p)
    {
        T value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    void widen(int width);

    QByteArray m_base;        // the numbers it was made over, at their own width
    int m_baseWidth = 1;
    qsizetype m_baseSize = 0;
    QByteArray m_bytes;       // the numbers appended since, and room for more
    qsizetype m_count = 0;    // how many were appended
    int m_width = 1;
};
