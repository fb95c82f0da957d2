// The weather scan over any answer, decoded from bytes as a fetched answer is.

#include "fuzz_check.h"
#include "platform/failure.h"
#include "sources/decode.h"
#include "sources/weather.h"

#include <QStringList>

namespace {
// Thrown by a receiver to end a scan early.
struct StopScan
{
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The labels in the order the captions are set; the temperatures carry ℃.
    static const QStringList labels{
        QStringLiteral("天气"),        QStringLiteral("风向"),        QStringLiteral("风速"),
        QStringLiteral("风力"),        QStringLiteral("平均气温"),    QStringLiteral("最高气温"),
        QStringLiteral("最低气温"),    QStringLiteral("空调指数1"),   QStringLiteral("空调指数2"),
        QStringLiteral("运动指数1"),   QStringLiteral("运动指数2"),   QStringLiteral("紫外线指数1"),
        QStringLiteral("紫外线指数2"), QStringLiteral("感冒指数1"),   QStringLiteral("感冒指数2"),
        QStringLiteral("穿衣指数1"),   QStringLiteral("穿衣指数2"),
    };
    static_assert(天气页::项数 == 17);
    const QString page = 格式转换::字节转字符串(fuzz::bytes(data, size).toByteArray());

    qsizetype given = 0;
    bool failed = false;
    try {
        天气页::扫描(page, [&](const QString &label, const QString &caption) {
            FUZZ_CHECK(given < labels.size());
            FUZZ_CHECK(label == labels[given]);
            QStringView value = caption;
            if (label.endsWith(QStringLiteral("气温"))) {
                FUZZ_CHECK(value.endsWith(QChar(0x2103)));
                value.chop(1);
            }
            // Every caption is text of the answer.
            FUZZ_CHECK(page.contains(value));
            ++given;
        });
    } catch (const morvane::Failure &f) {
        FUZZ_CHECK(!f.message().isEmpty());
        failed = true;
    }
    // Either all seventeen captions, or a failure after those before it.
    FUZZ_CHECK(failed || given == labels.size());

    // A receiver that throws ends the scan there, with its own exception.
    if (given > 0) {
        const qsizetype stopAt = given / 2;
        qsizetype calls = 0;
        bool stopped = false;
        try {
            天气页::扫描(page, [&](const QString &, const QString &) {
                if (calls++ == stopAt)
                    throw StopScan{};
            });
        } catch (const StopScan &) {
            stopped = true;
        }
        FUZZ_CHECK(stopped && calls == stopAt + 1);
    }
    return 0;
}
