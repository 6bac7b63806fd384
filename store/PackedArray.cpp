#include "store/PackedArray.h"

namespace {

template <typename T> void store(char *p, quint64 value)
{
    const T narrow = T(value);
    std::memcpy(p, &narrow, sizeof narrow);
}

void storeAt(char *p, int width, quint64 value)
{
    switch (width) {
    case 1:
        *p = char(quint8(value));
        break;
    case 2:
        store<quint16>(p, value);
        break;
    case 4:
        store<quint32>(p, value);
        break;
    default:
        store<quint64>(p, value);
        break;
    }
}

} // namespace

PackedArray PackedArray::over(const QByteArray &bytes, int width)
{
    PackedArray array(width);
    array.m_bytes = bytes;
    return array;
}

int PackedArray::widthFor(quint64 largest)
{
    if (largest <= 0xff)
        return 1;
    if (largest <= 0xffff)
        return 2;
    if (largest <= 0xffffffffu)
        return 4;
    return 8;
}

void PackedArray::set(qsizetype i, quint64 value)
{
    if (widthFor(value) > m_width)
        widen(widthFor(value));
    storeAt(m_bytes.data() + i * m_width, m_width, value);
}

void PackedArray::resize(qsizetype count)
{
    const qsizetype old = m_bytes.size();
    m_bytes.resize(count * m_width);
    if (m_bytes.size() > old)
        std::memset(m_bytes.data() + old, 0, m_bytes.size() - old);
}

void PackedArray::append(quint64 value)
{
    const qsizetype at = size();
    if (widthFor(value) > m_width)
        widen(widthFor(value));
    // Room for many more at once: a load appends a million numbers one by one.
    if (m_bytes.capacity() < m_bytes.size() + m_width)
        m_bytes.reserve(qMax<qsizetype>(1024, 2 * m_bytes.size()));
    m_bytes.resize(m_bytes.size() + m_width);
    storeAt(m_bytes.data() + at * m_width, m_width, value);
}

void PackedArray::widen(int width)
{
    if (width <= m_width)
        return;
    const qsizetype count = size();
    QByteArray wider(count * width, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        storeAt(wider.data() + i * width, width, at(i));
    m_bytes = wider;
    m_width = width;
}
