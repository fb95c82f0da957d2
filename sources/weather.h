#pragma once

// The weather service's answer and the scan that reads it: seventeen values
// cut by fixed key markers, each handed on with the name of its label.

#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>

namespace 天气页 {

inline constexpr auto 路径 = u"/jisuapi/weather";
inline constexpr int 项数 = 17;

// https://<host[:port]>/jisuapi/weather, without a query. A failure when the
// setting is no plain host[:port].
QUrl 服务地址(const QString &主机);

// The service address with the query city=&cityid=&citycode=<code>&appkey=<key>.
// Code and key are percent-encoded (digits and hex stay as they are), so
// neither can add parameters of its own.
QUrl 天气地址(const QUrl &服务地址, const QString &城市编码, const QString &密钥);

// Takes each value as soon as it is cut: the object name of its label (天气,
// 风向, ... 穿衣指数2) and its caption (the temperatures end in ℃).
using 接收 = std::function<void(const QString &标签, const QString &文字)>;

// The seventeen cuts, in order; each value goes to 交给 before the next cut
// starts. The first cut that fails ends the scan with a failure, after the
// values before it have been handed on. 交给 may throw as well.
void 扫描(QStringView 页面, const 接收 &交给);

} // namespace 天气页
