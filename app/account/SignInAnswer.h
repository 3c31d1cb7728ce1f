// The records a sign-in answer of the match service carries, read leniently and cut to the field limits.
#pragma once

#include "app/model/Records.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

struct SignInAnswer
{
    QString myToken; // null when the answer has none
    QList<MyMatch> matches;
    QList<GalleryImage> images;
    QStringList schools;
    MyUser user;

    // Reads an answer; keys that are absent or of another type give empty values, never a failure.
    [[nodiscard]] static SignInAnswer read(const QJsonValue &answer);
};

} // namespace vk
