// Match-service endpoints of pictures: uploads, deletion, and the picture files with revalidation.
#include "server/match/PictureEndpoints.h"

#include "server/common/Crypto.h"
#include "server/common/Jpeg.h"
#include "server/common/Timestamps.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/MultipartForm.h"
#include "server/http/RequestParams.h"
#include "server/http/Routes.h"
#include "server/match/MemberAccess.h"
#include "server/match/ServiceContext.h"
#include "server/store/PictureStore.h"

#include <algorithm>
#include <thread>

namespace vk::server {

namespace {

// The seconds sent in Retry-After with the 503 answer when every decoding slot is busy.
constexpr int busyRetrySeconds = 5;

// Gives a taken decoding slot back however the work ends.
class SlotTaken final
{
public:
    // Acquires nothing itself. It is built only after a successful acquire, and its destructor
    // releases the slot even when decoding throws.
    explicit SlotTaken(std::counting_semaphore<> &slots)
        : m_slots(slots)
    {
    }
    ~SlotTaken() { m_slots.release(); }
    SlotTaken(const SlotTaken &) = delete;
    SlotTaken &operator=(const SlotTaken &) = delete;

private:
    std::counting_semaphore<> &m_slots;
};

struct UploadParts
{
    std::optional<std::string> userId;
    std::optional<std::string> imageId;
    std::optional<std::string> mode;
    const MultipartForm::Part *file = nullptr;
};

// The file comes only from a part named userfile that has a filename. For the text fields the last
// part wins. An unnamed-file userfile part fills imageId only if no imageid came first, and a
// later imageid still replaces it. The file pointer points into items and is valid only while
// items lives.
UploadParts readParts(const std::vector<MultipartForm::Part> &items)
{
    UploadParts parts;
    for (const auto &part : items) {
        const auto &name = part.name;
        if (!part.filename.empty()) {
            if (name == "userfile")
                parts.file = &part;
        } else if (name == "userid") {
            parts.userId = part.content;
        } else if (name == "imageid") {
            parts.imageId = part.content;
        } else if (name == "picmode") {
            parts.mode = part.content;
        } else if (name == "userfile" && !parts.imageId) {
            parts.imageId = part.content;
        }
    }
    return parts;
}

// The upload decoded and encoded afresh, so that nothing of it but the picture itself is served again;
// none after a refusal.
std::optional<std::string> decodedAfresh(const std::string &upload, HttpResponse &response)
{
    // Decodes under the limits with keptSide set, then encodes again. Refusals are 415 for a
    // non-JPEG, 413 for too many pixels or too much memory, and 422 for too many scans. The pixel
    // message divides by a million in whole numbers.
    Jpeg::Limits limits;
    limits.keptSide = PictureEndpoints::keptSide;
    const auto decoded = Jpeg::decode(upload, limits);
    switch (decoded.outcome) {
    case Jpeg::Outcome::Decoded:
        return Jpeg::encode(decoded.image);
    case Jpeg::Outcome::NotJpeg:
        HttpReply::refuse(response, "filen er ikke et JPEG-bilde", 415);
        break;
    case Jpeg::Outcome::TooManyPixels:
        HttpReply::refuse(response,
            "bildet har mer enn " + std::to_string(limits.maxPixels / 1'000'000) + " millioner piksler", 413);
        break;
    case Jpeg::Outcome::TooMuchMemory:
        HttpReply::refuse(
            response, "bildet tar for mye minne å pakke ut; send det mindre eller ikke-progressivt", 413);
        break;
    case Jpeg::Outcome::TooManyScans:
        HttpReply::refuse(response, "bildet har mer enn " + std::to_string(limits.maxScans) + " skann", 422);
        break;
    }
    return std::nullopt;
}

} // namespace

PictureEndpoints::PictureEndpoints(ServiceContext &context)
    : m_context(context)
    , m_decodes(std::max<std::ptrdiff_t>(1, std::thread::hardware_concurrency()))
{
}

void PictureEndpoints::registerOn(HttpRouter &router)
{
    // The upload is routed outside the gate's table because its acting member is inside the
    // multipart body; after parsing, it is checked with admitsMember.
    router.post(Routes::exactly("/php/uploadPhoto.php"),
        [this](const HttpRequest &request, HttpResponse &response) { upload(request, response); });
    // The first capture is the text between "image" and ".jpg", which serve checks as a UUID.
    router.get(R"(/php/images/image(.*)\.jpg)",
        [this](const HttpRequest &request, HttpResponse &response) { serve(request, response); });

    static constexpr Routes::Get<PictureEndpoints> endpoints[] = {
        { "/php/deleteImage.php", &PictureEndpoints::deleteImage },
    };
    Routes::get(router, *this, endpoints, m_context.access);
}

void PictureEndpoints::deleteImage(const RequestParams &query, HttpResponse &response)
{
    // The id is refused if missing, refused if not a UUID, and answered 404 if no picture was
    // removed. Success answers "777".
    const auto id = query.value("imageid");
    if (!id)
        return HttpReply::refuse(response, "imageid mangler");
    if (!Crypto::isUuid(*id))
        return HttpReply::refuse(response, "imageid er ikke en gyldig bilde-id");
    if (!m_context.pictures.remove(*id))
        return HttpReply::refuse(response, "fant ikke bildet", 404);
    HttpReply::text(response, "777");
}

void PictureEndpoints::upload(const HttpRequest &request, HttpResponse &response)
{
    // The cheap checks come first: the whole body's size is refused before the multipart is
    // parsed, and access is checked before the picture's own fields.
    const auto query = RequestParams::fromQuery(request.target);
    if (!query)
        return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
    const auto tag = InputRules::integer(query->value("tag").value_or(""));
    if (!tag)
        return HttpReply::refuse(response, "tag er ikke et heltall");
    if (!request.isMultipartForm())
        return HttpReply::refuse(response, "bildet må sendes som multipart/form-data", 415);
    if (request.body.size() > maxUploadBytes)
        return HttpReply::refuse(response, "forespørselen er for stor", 413);
    const auto items = MultipartForm::parse(request.header("Content-Type"), request.body);
    if (!items)
        return HttpReply::refuse(response, "bildet kom ikke fram i sin helhet");
    const auto parts = readParts(*items);
    // A missing userid part becomes "", which InputRules::id rejects.
    const auto memberId = InputRules::id(parts.userId.value_or(""));
    if (!memberId)
        return HttpReply::refuse(response, "userid mangler eller er ugyldig");
    if (!m_context.access.admitsMember(request, *memberId, response))
        return;
    if (!parts.imageId || !Crypto::isUuid(*parts.imageId))
        return HttpReply::refuse(response, "imageid mangler eller er ikke en gyldig bilde-id");
    // A missing mode is an empty optional, which differs from both words, so it is refused too.
    if (parts.mode != "profile" && parts.mode != "gallery")
        return HttpReply::refuse(response, "picmode må være profile eller gallery");
    if (!parts.file)
        return HttpReply::refuse(response, "bildefilen mangler");
    // This limits the file part alone; maxUploadBytes above limits the whole body with its
    // framing.
    if (parts.file->content.size() > maxPictureBytes)
        return HttpReply::refuse(response, "bildet er større enn 5 MB", 413);
    const auto jpeg = freshJpeg(parts.file->content, response);
    if (!jpeg)
        return;
    const auto kind = parts.mode == "profile" ? PictureKind::Profile : PictureKind::Gallery;
    // The picture is saved under the client's image id. An id already held by another picture is
    // refused with 409.
    switch (m_context.pictures.save(*parts.imageId, *memberId, kind, *tag, *jpeg)) {
    case PictureStore::SaveResult::Saved:
        return HttpReply::text(response, "SUCCESS");
    case PictureStore::SaveResult::NoSuchMember:
        return HttpReply::refuse(response, "ukjent bruker", 404);
    case PictureStore::SaveResult::TakenId:
        return HttpReply::refuse(response, "bilde-id-en tilhører et annet bilde", 409);
    }
}

std::optional<std::string> PictureEndpoints::freshJpeg(const std::string &upload, HttpResponse &response)
{
    // Waits up to decodeWait for a slot. If none frees up, the answer is 503 with Retry-After, and
    // no decoding happens.
    if (!m_decodes.try_acquire_for(decodeWait)) {
        HttpReply::refuse(response, "for mange bilder lastes opp akkurat nå, prøv igjen om litt", 503);
        response.setHeader("Retry-After", std::to_string(busyRetrySeconds));
        return std::nullopt;
    }
    const SlotTaken slot(m_decodes);
    return decodedAfresh(upload, response);
}

void PictureEndpoints::serve(const HttpRequest &request, HttpResponse &response)
{
    const std::string id = request.captures[1];
    if (!Crypto::isUuid(id))
        return HttpReply::refuse(response, "ugyldig bilde-id");
    const auto picture = m_context.pictures.find(id);
    // Content is read only when the picture's record was found, so a record without stored bytes
    // also gets the 404.
    const auto bytes = picture ? m_context.pictures.content(id) : std::nullopt;
    if (!bytes)
        return HttpReply::refuse(response, "fant ikke bildet", 404);
    const auto lastModified = Timestamps::httpDate(picture->modifiedAt);
    response.setHeader("ETag", picture->etag);
    response.setHeader("Last-Modified", lastModified);
    response.setHeader("Cache-Control", "no-cache");
    bool unchanged = false;
    // If-None-Match takes precedence; If-Modified-Since is used only without it. An unparsable
    // date counts as changed. For a picture modified at 12:00:00, a since of 12:00:00 or later
    // answers 304.
    if (request.hasHeader("If-None-Match")) {
        unchanged = HttpReply::etagMatches(request.header("If-None-Match"), picture->etag);
    } else if (request.hasHeader("If-Modified-Since")) {
        const auto since = Timestamps::parseHttpDate(request.header("If-Modified-Since"));
        unchanged = since && *since >= picture->modifiedAt;
    }
    if (unchanged) {
        // The 304 carries the ETag, Last-Modified and Cache-Control headers set above, but no
        // body.
        response.status = 304;
        return;
    }
    response.status = 200;
    response.setContent(*bytes, "image/jpeg");
}

} // namespace vk::server
