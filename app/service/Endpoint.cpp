// The endpoint table: one row per request the app makes.
#include "app/service/Endpoint.h"

#include "app/service/PercentEncoding.h"

#include <QLoggingCategory>

namespace vk {

namespace {
// Every row uses this timeout except Recruitment1, which is given 120.
constexpr double kDefaultTimeout = 10;
// Short alias that keeps each row on one line; the two member-site rows name their host in full.
constexpr EndpointHost M = EndpointHost::MatchService;

// clang-format off
constexpr EndpointEntry kCatalogue[] = {
    {Endpoint::Login, "/php/tarvik_login.php?email=%@&password=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetToken, "/php/getToken.php?email=%@&password=%@", "GET", true, kDefaultTimeout, M},
    {Endpoint::EncryptUserId, "/php/encryptUserId.php?userid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::DecryptUserEmail, "/php/decryptUserEmail.php?userid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::UpdateUserEmail, "/php/updateUserEmail.php?userid=%@&email=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::CurrentHappening, "/php/getCurrentHappening.php", "GET", false, kDefaultTimeout, M},
    {Endpoint::UpdateDeviceToken, "/php/updateDeviceToken.php?userid=%@&devicetoken=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::SendPush, "/php/sendPush.php?fromuser=%@&touser=%@&title=%@&msg=%@&pushMode=debug", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetAllUsers, "/php/getAllUsers.php", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetCandidates, "/php/getCandidates.php?userid=%@&lat=%f&lon=%f&sex=%@&distance=%f&kull=%@&school=%@&limit=%i&cursor=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::UpdateLocation, "/php/updateLocation.php?userid=%@&lat=%f&lon=%f", "GET", false, kDefaultTimeout, M},
    {Endpoint::AddLike, "/php/addLike.php?fromid=%@&toid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::AddDislike, "/php/addDislike.php?fromid=%@&toid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::AddMatch, "/php/addMatch.php?userid1=%@&userid2=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetMyMatches, "/php/getMyMatches.php?userid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::DeleteMatch, "/php/deleteMatch.php?fromid=%@&toid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetChatMessages, "/php/getChatMessages.php?fromid=%@&toid=%@&matchid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::SendMessage, "/php/sendMessage.php", "POST", false, kDefaultTimeout, M},
    {Endpoint::UpdateProfile, "/php/updateProfile.php?userid=%@&displayname=%@&age=%i&sex=%@&infotext=%@&school=%@&vakokull=%@&hasprofile=YES", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetSchools, "/php/getSchools.php", "GET", false, kDefaultTimeout, M},
    {Endpoint::DeactivateAccount, "/php/deactivateAccount.php?userid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::UploadPhoto, "/php/uploadPhoto.php?tag=%i", "POST", false, kDefaultTimeout, M},
    {Endpoint::DeleteImage, "/php/deleteImage.php?imageid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::ImageFile, "/php/images/image%@.jpg", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetMatchProfile, "/php/getMatchProfile.php?userid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::ReportUser, "/php/reportUser.php?userid=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetRecruitmentTexts, "/php/getRecruitmentTexts.php", "GET", false, kDefaultTimeout, M},
    {Endpoint::Recruitment1, "/php/recruitment1.php?userid=%@", "POST", false, 120, M},
    {Endpoint::Recruitment2, "/php/recruitment2.php?userid=%@&phone=%@&numbers=%@&sms_message=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::SaveRecMessage, "/php/saveRecMessage.php?userid=%@&message=%@&date=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::SetShownRecruitments, "/php/setShownRecruitments.php?recruitment_ok_ids=%@", "GET", false, kDefaultTimeout, M},
    {Endpoint::GetRecruitments, "/php/getRecruitments.php?userid=%@", "GET", true, kDefaultTimeout, M},
    {Endpoint::AppLogin, "/appapi/app_login/?token=%@", "GET", false, kDefaultTimeout, EndpointHost::MemberSite},
    {Endpoint::EvalLogin, "/appapi/eval_login/", "POST", true, kDefaultTimeout, EndpointHost::MemberSite},
};
// clang-format on

QString argText(const EndpointArg &arg, QChar kind)
{
    // Turns one argument into text for its placeholder kind. For %i, a double is cut towards zero
    // (3.9 gives "3"), and text goes through toInt, so "abc" gives "0".
    if (kind == QLatin1Char('i')) {
        if (const int *i = std::get_if<int>(&arg))
            return QString::number(*i);
        if (const double *d = std::get_if<double>(&arg))
            return QString::number(qint64(*d));
        return QString::number(std::get<QString>(arg).toInt());
    }
    // %f always writes six decimals, whatever the argument's type: 2 gives "2.000000", and the
    // text "59.9" gives "59.900000".
    if (kind == QLatin1Char('f')) {
        double value = 0;
        if (const double *d = std::get_if<double>(&arg))
            value = *d;
        else if (const int *i = std::get_if<int>(&arg))
            value = *i;
        else
            value = std::get<QString>(arg).toDouble();
        return QString::number(value, 'f', 6);
    }
    // %@ keeps text as it is, writes an int in decimal and a double with six decimals.
    if (const QString *s = std::get_if<QString>(&arg))
        return *s;
    if (const int *i = std::get_if<int>(&arg))
        return QString::number(*i);
    return QString::number(std::get<double>(arg), 'f', 6);
}
} // namespace

// Linear search that returns the first row with this id. Each enumerator has a row in kCatalogue;
// a new enumerator without a row would reach Q_UNREACHABLE, so adding one means adding its row.
const EndpointEntry &Endpoints::entry(Endpoint endpoint)
{
    for (const EndpointEntry &s : kCatalogue) {
        if (s.id == endpoint)
            return s;
    }
    Q_UNREACHABLE();
}

// Everything before the first '?': "/php/getMyMatches.php?userid=%@" gives
// "/php/getMyMatches.php". A format with no query is returned whole.
QString Endpoints::path(Endpoint endpoint)
{
    const QString format = QString::fromLatin1(entry(endpoint).format);
    const qsizetype query = format.indexOf(QLatin1Char('?'));
    return query < 0 ? format : format.left(query);
}

// Copies the format character by character, and each %@, %i or %f takes the next argument in
// order. A '%' followed by any other character, or at the very end, is copied literally, and
// arguments beyond the placeholders are ignored. Example: "userid=%@&limit=%i" with {"a b", 20}
// gives "userid=a%20b&limit=20".
QString Endpoints::fill(const QString &format, const QList<EndpointArg> &args)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar kind = format.at(i + 1);
            if (kind == QLatin1Char('@') || kind == QLatin1Char('i') || kind == QLatin1Char('f')) {
                // A missing argument fills as empty text, which gives "" for %@, "0" for %i and
                // "0.000000" for %f.
                const EndpointArg arg = next < args.size() ? args.at(next) : EndpointArg(QString());
                ++next;
                // Only the filled-in values are percent-encoded; the format's own '?', '&' and '='
                // stay as written.
                out += PercentEncoding::encodeLatin1(argText(arg, kind));
                // Skips the kind character so it is not copied as well.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The base is prepended unencoded, so it must already be a valid address prefix.
QString Endpoints::url(const QString &base, Endpoint endpoint, const QList<EndpointArg> &args)
{
    return base + fill(QString::fromLatin1(entry(endpoint).format), args);
}

} // namespace vk
