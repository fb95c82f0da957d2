#pragma once

// What every harness shares: the libFuzzer entry point, a check that stops the
// run loudly when a promise of the code under test is broken, and a small
// reader that takes an input apart into the pieces a harness needs.

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// A failed check is a finding, like a crash: it aborts, so libFuzzer keeps the
// input and the replay test fails.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                              \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzz {

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Reads an input from the front; past its end it gives zeros and empty pieces.
class Reader
{
public:
    explicit Reader(QByteArrayView input) : m_rest(input) {}

    // One byte as a small signed number.
    int smallInt()
    {
        if (m_rest.isEmpty())
            return 0;
        const auto v = static_cast<signed char>(m_rest.front());
        m_rest = m_rest.sliced(1);
        return v;
    }

    // The bytes up to the next NUL, which is consumed; all the rest when there
    // is none.
    QByteArrayView piece()
    {
        const qsizetype end = m_rest.indexOf('\0');
        if (end < 0) {
            const QByteArrayView all = m_rest;
            m_rest = {};
            return all;
        }
        const QByteArrayView p = m_rest.first(end);
        m_rest = m_rest.sliced(end + 1);
        return p;
    }

    QByteArrayView rest() const { return m_rest; }

private:
    QByteArrayView m_rest;
};

} // namespace fuzz
