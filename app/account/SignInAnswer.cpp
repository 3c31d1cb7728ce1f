// Reading the sign-in answer.
#include "app/account/SignInAnswer.h"

#include "app/profile/PickerLists.h"
#include "app/service/FieldLimits.h"
#include "app/service/PercentEncoding.h"
#include "app/service/RecordJson.h"

#include <QJsonArray>

namespace vk {

SignInAnswer SignInAnswer::read(const QJsonValue &answer)
{
    SignInAnswer read;
    read.myToken = limits::text(answer, QLatin1String("myToken"));
    for (const QJsonValue &m : limits::list(answer, QLatin1String("matches")))
        read.matches.append(RecordJson::read<MyMatch>(m));
    for (const QJsonValue &g : limits::list(answer, QLatin1String("images")))
        read.images.append(RecordJson::read<GalleryImage>(g));
    read.schools = PickerLists::schoolNames(answer[QLatin1String("schools")]);
    read.user = RecordJson::read<MyUser>(answer);
    // The school comes percent-encoded in Latin-1.
    if (!read.user.school.isNull())
        read.user.school = PercentEncoding::decodeLatin1(read.user.school);
    return read;
}

} // namespace vk
