// Masks secrets (passwords, tokens, messages, e-mail addresses, URL credentials) in text that goes to the
// log.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace vk {

// The value of a query or form key that names a secret, an e-mail-looking value and the user-info part of
// a URL are shown as "***"; everything else is kept as it was, so a log line still says what was asked.
QString redactUrl(const QUrl &url);
QString redactUrl(const QString &url);
// Form fields as "name=value&name2=value2", masked by the same rule.
QString redactFields(const QList<QPair<QString, QString>> &fields);
// True when a query or form key names a secret (password, token, email, a message's text, or any key with
// "pass" or "token").
bool isSecretKey(const QString &key);
// True when a value reads like an e-mail address.
bool looksLikeEmail(const QString &value);

} // namespace vk
