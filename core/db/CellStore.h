#pragma once
// The values of a result, row by row, held in blocks of a fixed size: a result read as the server
// sends it (its length unknown until the end) grows block by block, so a long result is never
// copied to a larger buffer (the first block grows as a vector does, so a short result stays
// small); reading a value stays one index computation. A whole vector of values made elsewhere is
// taken over as the first block, without a copy.

#include <QVariant>
#include <QVector>
#include <vector>

class CellStore {
public:
    CellStore() = default;
    CellStore(CellStore&&) noexcept = default;
    CellStore& operator=(CellStore&&) noexcept = default;
    CellStore(const CellStore&) = default;
    CellStore& operator=(const CellStore&) = default;

    void clear()
    {
        m_blocks.clear();
        m_first = kBlock;
        m_size = 0;
    }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Takes cells over as they are; later values go into blocks after them.
    void adopt(QVector<QVariant>&& cells)
    {
        clear();
        if (cells.isEmpty()) return;
        m_size = m_first = cells.size();
        m_blocks.push_back(std::move(cells));
    }

    template <class... Args>
    void emplaceBack(Args&&... args)
    {
        if (m_blocks.empty()) {
            m_blocks.emplace_back(); // grows as usual: a short result stays small
        } else if (m_blocks.back().size() == limit(m_blocks.size() - 1)) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        m_blocks.back().emplaceBack(std::forward<Args>(args)...);
        ++m_size;
    }
    void append(const QVariant& v) { emplaceBack(v); }
    void append(QVariant&& v) { emplaceBack(std::move(v)); }

    const QVariant& operator[](qsizetype i) const
    {
        if (i < m_first) return m_blocks.front()[i];
        i -= m_first;
        return m_blocks[size_t(1 + (i >> kShift))][i & (kBlock - 1)];
    }

    // Appends the first count values of other.
    void appendFrom(const CellStore& other, qsizetype count)
    {
        for (qsizetype i = 0; i < count && i < other.size(); ++i) append(other[i]);
    }

    // All values in one vector (for code that hands them on as one).
    QVector<QVariant> toVector() const
    {
        QVector<QVariant> out;
        out.reserve(m_size);
        for (const QVector<QVariant>& b : m_blocks) out.append(b);
        return out;
    }

private:
    static constexpr int kShift = 14;
    static constexpr qsizetype kBlock = qsizetype(1) << kShift;

    qsizetype limit(size_t block) const { return block == 0 ? m_first : kBlock; }

    std::vector<QVector<QVariant>> m_blocks;
    qsizetype m_first = kBlock; // values in the first block when it is full
    qsizetype m_size = 0;
};
