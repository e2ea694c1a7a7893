#pragma once
// A list that owns its elements. Reading it gives plain pointers (as the rows' and
// items' lists do), so code that walks it does not care who owns; only append, insert
// and take move ownership. Null is never stored.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tl {

template <class T> class OwnedList {
    using Store = std::vector<std::unique_ptr<T>>;

public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        const_iterator() = default;
        explicit const_iterator(typename Store::const_iterator it) : m_it(it) {}
        T* operator*() const { return m_it->get(); }
        const_iterator& operator++() { return ++m_it, *this; }
        const_iterator operator++(int) { return const_iterator(m_it++); }
        const_iterator& operator--() { return --m_it, *this; }
        difference_type operator-(const const_iterator& o) const { return m_it - o.m_it; }
        const_iterator operator+(difference_type n) const { return const_iterator(m_it + n); }
        bool operator==(const const_iterator& o) const { return m_it == o.m_it; }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }

    private:
        typename Store::const_iterator m_it;
    };

    OwnedList() = default;
    ~OwnedList() { clear(); }
    OwnedList(OwnedList&& o) noexcept : m_items(std::move(o.m_items)) { o.changed(); }
    OwnedList& operator=(OwnedList&& o) noexcept {
        m_items = std::move(o.m_items);
        changed();
        o.changed();
        return *this;
    }
    // Changes whenever the list does, and no two lists ever share one: what is worked out from a
    // list's contents (the timeline's paint index) is kept while its stamp stays.
    uint64_t stamp() const { return m_stamp; }

    int size() const { return int(m_items.size()); }
    int count() const { return size(); }
    bool isEmpty() const { return m_items.empty(); }
    T* at(int i) const { return m_items[size_t(i)].get(); }
    T* operator[](int i) const { return at(i); }
    T* first() const { return m_items.front().get(); }
    T* last() const { return m_items.back().get(); }
    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }

    int indexOf(const T* p) const {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == p)
                return int(i);
        return -1;
    }
    bool contains(const T* p) const { return indexOf(p) >= 0; }

    // Both return the element now held, or null when given null.
    T* append(std::unique_ptr<T> p) { return insert(size(), std::move(p)); }
    T* insert(int i, std::unique_ptr<T> p) {
        if (!p)
            return nullptr;
        i = std::clamp(i, 0, size());
        changed();
        return m_items.insert(m_items.begin() + i, std::move(p))->get();
    }
    // Hands the element back to the caller; null when out of range.
    std::unique_ptr<T> takeAt(int i) {
        if (i < 0 || i >= size())
            return nullptr;
        std::unique_ptr<T> p = std::move(m_items[size_t(i)]);
        m_items.erase(m_items.begin() + i);
        changed();
        return p;
    }
    std::unique_ptr<T> take(const T* p) { return takeAt(indexOf(p)); }
    void removeAt(int i) { takeAt(i); }
    // Every element the predicate picks, handed back in list order; one sweep.
    template <class Pred> std::vector<std::unique_ptr<T>> takeIf(Pred pick) {
        std::vector<std::unique_ptr<T>> out;
        auto keep = m_items.begin();
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (pick(it->get()))
                out.push_back(std::move(*it));
            else
                *keep++ = std::move(*it);
        }
        m_items.erase(keep, m_items.end());
        changed();
        return out;
    }
    // Moves the element at from to index to (both in range), as QList::move does.
    void move(int from, int to) {
        if (from < 0 || to < 0 || from >= size() || to >= size() || from == to)
            return;
        if (from < to)
            std::rotate(m_items.begin() + from, m_items.begin() + from + 1, m_items.begin() + to + 1);
        else
            std::rotate(m_items.begin() + to, m_items.begin() + from, m_items.begin() + from + 1);
        changed();
    }
    // Puts each named element at its index; the others keep their order in the places left. A
    // pair naming an element not in the list, an index out of range or a place named before is
    // passed over.
    void arrange(const std::vector<std::pair<int, const T*>>& wanted) {
        const int n = size();
        std::unordered_map<const T*, int> now;
        now.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            now.emplace(m_items[size_t(i)].get(), i);
        Store out(static_cast<size_t>(n));
        for (const auto& [at, p] : wanted) {
            const auto from = now.find(p);
            if (from == now.end() || at < 0 || at >= n || out[size_t(at)] || !m_items[size_t(from->second)])
                continue;
            out[size_t(at)] = std::move(m_items[size_t(from->second)]);
        }
        size_t next = 0;
        for (std::unique_ptr<T>& p : m_items)
            if (p) {
                while (out[next])
                    ++next;
                out[next] = std::move(p);
            }
        m_items.swap(out);
        changed();
    }
    // The list is empty before the first element is freed: a destructor that looks at the
    // list finds none of them.
    void clear() {
        Store gone;
        gone.swap(m_items);
        changed();
    }
    // Reorders by a comparison of plain pointers (stable).
    template <class Less> void sort(Less less) {
        std::stable_sort(
            m_items.begin(), m_items.end(),
            [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return less(a.get(), b.get()); });
        changed();
    }

private:
    // Lists are filled on the project's loading thread too.
    static uint64_t nextStamp() { return s_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }
    void changed() { m_stamp = nextStamp(); }
    static inline std::atomic<uint64_t> s_lastStamp{0};
    Store m_items;
    uint64_t m_stamp = nextStamp();
};

} // namespace tl
