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
    array.m_base = bytes;
    array.m_baseWidth = width;
    array.m_baseSize = bytes.size() / width;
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
    if (i < m_baseSize && widthFor(value) > m_baseWidth) {
        // Wider than the numbers made over: all of them into one array of their own.
        PackedArray wide = owned();
        wide.widen(widthFor(value));
        *this = wide;
    }
    if (i < m_baseSize) {
        storeAt(m_base.data() + i * m_baseWidth, m_baseWidth, value);
        return;
    }
    if (widthFor(value) > m_width)
        widen(widthFor(value));
    storeAt(m_bytes.data() + (i - m_baseSize) * m_width, m_width, value);
}

void PackedArray::append(quint64 value)
{
    if (widthFor(value) > m_width)
        widen(widthFor(value));
    // Room for many more at once: a load appends a million numbers one by one.
    if ((m_count + 1) * m_width > m_bytes.size())
        m_bytes.resize(qMax<qsizetype>(1024, 2 * m_bytes.size()));
    storeAt(m_bytes.data() + m_count * m_width, m_width, value);
    ++m_count;
}

void PackedArray::clear()
{
    m_base.clear();
    m_baseSize = 0;
    m_bytes.clear();
    m_count = 0;
}

PackedArray PackedArray::owned() const
{
    PackedArray array(width());
    appendBytes(array.m_bytes, 0, size());
    array.m_count = size();
    return array;
}

void PackedArray::appendBytes(QByteArray &out, qsizetype from, qsizetype count) const
{
    const int w = width();
    const qsizetype start = out.size();
    out.resize(start + count * w);
    char *p = out.data() + start;
    for (qsizetype i = 0; i < count; ++i, p += w)
        storeAt(p, w, at(from + i));
}

void PackedArray::widen(int width)
{
    if (width <= m_width)
        return;
    QByteArray wider(qMax<qsizetype>(m_count, 1024) * width, Qt::Uninitialized);
    for (qsizetype i = 0; i < m_count; ++i)
        storeAt(wider.data() + i * width, width, load(m_bytes.constData(), m_width, i));
    m_bytes = wider;
    m_width = width;
}
