// The catalogue of the match service's endpoints (and the two member-site calls) and URL building.
#pragma once

#include <QList>
#include <QString>
#include <variant>

namespace vk {

enum class Endpoint {
    Login,
    GetToken,
    EncryptUserId,
    DecryptUserEmail,
    UpdateUserEmail,
    CurrentHappening,
    UpdateDeviceToken,
    SendPush,
    GetAllUsers,
    GetCandidates,
    UpdateLocation,
    AddLike,
    AddDislike,
    AddMatch,
    GetMyMatches,
    DeleteMatch,
    GetChatMessages,
    SendMessage,
    UpdateProfile,
    GetSchools,
    DeactivateAccount,
    UploadPhoto,
    DeleteImage,
    ImageFile,
    GetMatchProfile,
    ReportUser,
    GetRecruitmentTexts,
    Recruitment1,
    Recruitment2,
    SaveRecMessage,
    SetShownRecruitments,
    GetRecruitments,
    AppLogin,
    EvalLogin,
};

enum class EndpointHost { MatchService, MemberSite };

struct EndpointEntry
{
    Endpoint id;
    const char *format; // path and query with %@ (text), %i (integer) and %f (six decimals) placeholders
    const char *method;
    bool synchronous;
    double timeout;
    EndpointHost host;
};

// A value for one placeholder.
using EndpointArg = std::variant<QString, int, double>;

class Endpoints final
{
public:
    [[nodiscard]] static const EndpointEntry &entry(Endpoint endpoint);
    // The path of the endpoint without its query ("/php/tarvik_login.php").
    [[nodiscard]] static QString path(Endpoint endpoint);
    // base + the format with each placeholder filled in order; values are percent-encoded as
    // ISO-8859-1 bytes. Missing values fill as empty text.
    [[nodiscard]] static QString url(
        const QString &base, Endpoint endpoint, const QList<EndpointArg> &args = {});
    // Fills a format; exposed for the cases where a screen builds an address from one.
    [[nodiscard]] static QString fill(const QString &format, const QList<EndpointArg> &args);
};

} // namespace vk
