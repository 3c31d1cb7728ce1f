// Match-service endpoints of pictures: uploads, deletion, and the picture files with revalidation.
#include "server/match/PictureEndpoints.h"

#include "server/common/Crypto.h"
#include "server/common/Jpeg.h"
#include "server/common/Timestamps.h"
#include "server/http/HttpReply.h"
#include "server/http/InputRules.h"
#include "server/http/RequestParams.h"
#include "server/http/Routes.h"
#include "server/match/MemberAccess.h"
#include "server/match/ServiceContext.h"
#include "server/store/PictureStore.h"

#include <httplib.h>

#include <algorithm>
#include <thread>

namespace vk::server {

namespace {

constexpr int busyRetrySeconds = 5;

// Gives a taken decoding slot back however the work ends.
class SlotTaken final
{
public:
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
    const httplib::MultipartFormData *file = nullptr;
};

// The parts of a multipart body, read until they pass `maximum` bytes in all (then none, after a 413).
std::optional<httplib::MultipartFormDataItems> readMultipart(
    const httplib::ContentReader &reader, std::size_t maximum, httplib::Response &response)
{
    httplib::MultipartFormDataItems items;
    std::size_t total = 0;
    bool tooLarge = false;
    const bool complete = reader(
        [&](const httplib::MultipartFormData &header) {
            items.push_back(header);
            total += header.name.size() + header.filename.size() + header.content_type.size();
            tooLarge = total > maximum;
            return !tooLarge;
        },
        [&](const char *data, std::size_t length) {
            total += length;
            if (total > maximum || items.empty()) {
                tooLarge = total > maximum;
                return false;
            }
            items.back().content.append(data, length);
            return true;
        });
    if (complete)
        return items;
    Routes::refuseUnread(response, tooLarge);
    return std::nullopt;
}

UploadParts readParts(const httplib::MultipartFormDataItems &items)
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
std::optional<std::string> decodedAfresh(const std::string &upload, httplib::Response &response)
{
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

void PictureEndpoints::registerOn(httplib::Server &server)
{
    server.Post(Routes::exactly("/php/uploadPhoto.php"),
        [this](const httplib::Request &request, httplib::Response &response,
            const httplib::ContentReader &reader) { upload(request, response, reader); });
    server.Get(R"(/php/images/image(.*)\.jpg)",
        [this](const httplib::Request &request, httplib::Response &response) { serve(request, response); });

    static constexpr Routes::Get<PictureEndpoints> endpoints[] = {
        { "/php/deleteImage.php", &PictureEndpoints::deleteImage },
    };
    Routes::get(server, *this, endpoints, m_context.access);
}

void PictureEndpoints::deleteImage(const RequestParams &query, httplib::Response &response)
{
    const auto id = query.value("imageid");
    if (!id)
        return HttpReply::refuse(response, "imageid mangler");
    if (!Crypto::isUuid(*id))
        return HttpReply::refuse(response, "imageid er ikke en gyldig bilde-id");
    if (!m_context.pictures.remove(*id))
        return HttpReply::refuse(response, "fant ikke bildet", 404);
    HttpReply::text(response, "777");
}

void PictureEndpoints::upload(
    const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader)
{
    const auto query = RequestParams::fromQuery(request.target);
    if (!query)
        return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
    const auto tag = InputRules::integer(query->value("tag").value_or(""));
    if (!tag)
        return HttpReply::refuse(response, "tag er ikke et heltall");
    if (!request.is_multipart_form_data())
        return HttpReply::refuse(response, "bildet må sendes som multipart/form-data", 415);
    const auto items = readMultipart(reader, maxUploadBytes, response);
    if (!items)
        return;
    const auto parts = readParts(*items);
    const auto memberId = InputRules::id(parts.userId.value_or(""));
    if (!memberId)
        return HttpReply::refuse(response, "userid mangler eller er ugyldig");
    if (!m_context.access.admitsMember(request, *memberId, response))
        return;
    if (!parts.imageId || !Crypto::isUuid(*parts.imageId))
        return HttpReply::refuse(response, "imageid mangler eller er ikke en gyldig bilde-id");
    if (parts.mode != "profile" && parts.mode != "gallery")
        return HttpReply::refuse(response, "picmode må være profile eller gallery");
    if (!parts.file)
        return HttpReply::refuse(response, "bildefilen mangler");
    if (parts.file->content.size() > maxPictureBytes)
        return HttpReply::refuse(response, "bildet er større enn 5 MB", 413);
    const auto jpeg = freshJpeg(parts.file->content, response);
    if (!jpeg)
        return;
    const auto kind = parts.mode == "profile" ? PictureKind::Profile : PictureKind::Gallery;
    switch (m_context.pictures.save(*parts.imageId, *memberId, kind, *tag, *jpeg)) {
    case PictureStore::SaveResult::Saved:
        return HttpReply::text(response, "SUCCESS");
    case PictureStore::SaveResult::NoSuchMember:
        return HttpReply::refuse(response, "ukjent bruker", 404);
    case PictureStore::SaveResult::TakenId:
        return HttpReply::refuse(response, "bilde-id-en tilhører et annet bilde", 409);
    }
}

std::optional<std::string> PictureEndpoints::freshJpeg(const std::string &upload, httplib::Response &response)
{
    if (!m_decodes.try_acquire_for(decodeWait)) {
        HttpReply::refuse(response, "for mange bilder lastes opp akkurat nå, prøv igjen om litt", 503);
        response.set_header("Retry-After", std::to_string(busyRetrySeconds));
        return std::nullopt;
    }
    const SlotTaken slot(m_decodes);
    return decodedAfresh(upload, response);
}

void PictureEndpoints::serve(const httplib::Request &request, httplib::Response &response)
{
    const std::string id = request.matches[1];
    if (!Crypto::isUuid(id))
        return HttpReply::refuse(response, "ugyldig bilde-id");
    const auto picture = m_context.pictures.find(id);
    const auto bytes = picture ? m_context.pictures.content(id) : std::nullopt;
    if (!bytes)
        return HttpReply::refuse(response, "fant ikke bildet", 404);
    const auto lastModified = Timestamps::httpDate(picture->modifiedAt);
    response.set_header("ETag", picture->etag);
    response.set_header("Last-Modified", lastModified);
    response.set_header("Cache-Control", "no-cache");
    bool unchanged = false;
    if (request.has_header("If-None-Match")) {
        unchanged = HttpReply::etagMatches(request.get_header_value("If-None-Match"), picture->etag);
    } else if (request.has_header("If-Modified-Since")) {
        const auto since = Timestamps::parseHttpDate(request.get_header_value("If-Modified-Since"));
        unchanged = since && *since >= picture->modifiedAt;
    }
    if (unchanged) {
        response.status = 304;
        return;
    }
    response.status = 200;
    response.set_content(*bytes, "image/jpeg");
}

} // namespace vk::server
