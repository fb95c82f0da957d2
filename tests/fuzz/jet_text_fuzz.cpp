// mdb::decodeJetText on any field bytes: UCS-2LE, or the compressed form after
// FF FE. What our writer encodes must decode to itself.

#include "fuzz_check.h"
#include "jetwriter/jet4.h"
#include "refdb/mdb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytes(data, size);
    const QString text = mdb::decodeJetText(bytes);
    const bool compressed = bytes.startsWith("\xFF\xFE");
    if (compressed)
        FUZZ_CHECK(text.size() <= bytes.size() - 2);
    else
        FUZZ_CHECK(text.size() == bytes.size() / 2);

    // The writer's side: any text it accepts comes back unchanged.
    QByteArray stored;
    try {
        stored = jetwriter::encodeText(text);
    } catch (const jetwriter::Error &) {
        return 0;
    }
    FUZZ_CHECK(mdb::decodeJetText(stored) == text);
    return 0;
}
