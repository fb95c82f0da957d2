#pragma once

// The lock of the data folder. Whoever reads a file of the folder, merges
// into it and writes it back (the kept data, the posting journal) holds it
// for that step only, so that two runs at once (the window and a scheduled
// report, two posting runs) never lose each other's writes. An advisory
// lock of the system on a file of ours in the folder (.锁, which stays):
// the system lets go of it when its holder ends, also when it is killed.

#include <QString>

namespace 平台 {

class 数据夹锁
{
public:
    // How long a run waits for another one's step before it gives up.
    static constexpr int 默认等待毫秒 = 5000;

    // Takes the lock of the folder, waiting up to 等待毫秒 for it; missing
    // folders on the way are made.
    explicit 数据夹锁(const QString &数据夹, int 等待毫秒 = 默认等待毫秒);
    ~数据夹锁();
    数据夹锁(const 数据夹锁 &) = delete;
    数据夹锁 &operator=(const 数据夹锁 &) = delete;

    // Whether the lock is held; false when another run held it all the
    // time, or the folder cannot take the lock file.
    bool 已锁定() const { return m_句柄 != -1; }

private:
    qintptr m_句柄 = -1;
};

} // namespace 平台
