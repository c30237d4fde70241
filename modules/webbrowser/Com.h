#pragma once

#include <utility>

#include <unknwn.h>

namespace site {

// A COM pointer that releases what it holds.
template <class T> class Com
{
public:
    Com() = default;
    ~Com() { reset(); }
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;

    T *operator->() const { return m_p; }
    T *get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // For a call that hands out a pointer with a reference already counted.
    T **put()
    {
        reset();
        return &m_p;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }

    // Holds p and counts a reference of its own.
    void assign(T *p)
    {
        if (p) p->AddRef();
        reset();
        m_p = p;
    }
    void reset()
    {
        if (m_p) std::exchange(m_p, nullptr)->Release();
    }

private:
    T *m_p = nullptr;
};

} // namespace site
