// The array types the installer's classes hold, over std::vector: indexes are
// ints, as the combo box and the page code count them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

template <class T>
class CArrayOf {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    T& operator[](int index) { return m_items[static_cast<size_t>(index)]; }
    const T& operator[](int index) const { return m_items[static_cast<size_t>(index)]; }
    int Add(const T& item) {
        m_items.push_back(item);
        return GetSize() - 1;
    }
    void SetSize(int size) { m_items.resize(static_cast<size_t>(size)); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<T> m_items;
};

using CPtrArray = CArrayOf<void*>;
using CDWordArray = CArrayOf<DWORD>;
using CStringArray = CArrayOf<std::wstring>;

// Pointers of one type; the base names the untyped array it stands for and
// owns nothing: whoever fills it deletes the records.
template <class Base, class T>
class CTypedPtrArray : public CArrayOf<T> {};
