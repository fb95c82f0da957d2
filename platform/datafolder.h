#pragma once

#include <QString>

namespace 平台 {

// The folder that holds the city file, the report, the databases and the
// settings: C:\Tovrik\Morvane\ on Windows, $XDG_DATA_HOME/Tovrik/Morvane/
// elsewhere. Returned without a closing separator.
QString 数据文件夹();

// Path of a file in the data folder 数据夹 (the system's by default).
QString 数据文件(const QString &文件名, const QString &数据夹 = 数据文件夹());

} // namespace 平台
