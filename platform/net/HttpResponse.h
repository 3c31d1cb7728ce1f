// A complete HTTP answer, whatever its status: body as bytes, as text by its charset, and as lenient JSON.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace vk {

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The body decoded with the charset the content type names, ISO-8859-1 when it names none.
    [[nodiscard]] QString text() const;
    // The body as JSON; a body that is not JSON gives an undefined value, whose keys are undefined too
    // and whose lists are empty, so a reader of a bad answer simply finds nothing.
    [[nodiscard]] QJsonValue json() const;
    // The first header of that name (case-insensitive), empty when there is none.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    // The charset parameter of the content type, lower-case, empty when none is named.
    [[nodiscard]] QByteArray charset() const;
};

} // namespace vk
