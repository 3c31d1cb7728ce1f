// Pictures as the app sends and fetches them: the multipart upload, revalidation, deletion and refusals.
#include "ResidentMemory.h"
#include "ServerSuite.h"
#include "TestPictures.h"

#include "server/common/Crypto.h"
#include "server/common/Jpeg.h"
#include "server/store/DataDirectory.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace vk::server::test {
namespace {

// Fixture for the picture tests: helpers build a small JPEG, upload it the way the app does, and
// read back what the server kept.
class PictureEndpoints : public ServerSuite<>
{
protected:
    // A 40×30 RGB image with every byte at 200, which is 3,600 bytes of pixels, giving an encoded
    // JPEG far below every size limit.
    static std::string smallJpeg()
    {
        Jpeg::Image image { 40, 30, std::vector<unsigned char>(40 * 30 * 3, 200) };
        return Jpeg::encode(image);
    }

    // The upload in the app's order: text parts userfile, userid, imageid, picmode, then the file named
    // userfile.
    static httplib::Result upload(const std::string &memberId, const std::string &pictureId,
        const std::string &mode, int tag, const std::string &file)
    {
        // The first "userfile" part is plain text holding the picture id and the last is the file,
        // both under the same name, so the server has to tell the file part from the text part.
        const httplib::MultipartFormDataItems parts {
            { "userfile", pictureId, "", "" },
            { "userid", memberId, "", "" },
            { "imageid", pictureId, "", "" },
            { "picmode", mode, "", "" },
            { "userfile", file, "image" + pictureId + ".jpg", "image/jpeg" },
        };
        // The tag goes in the query string, not in a part, and the headers come from the id parsed
        // by InputRules::id, so an id that names no member has no session to act for it.
        return server()
            .client(Site::MatchService)
            ->Post("/php/uploadPhoto.php?tag=" + std::to_string(tag), headersOf(InputRules::id(memberId)),
                parts);
    }

    static std::string picturePath(const std::string &pictureId)
    {
        // Served pictures live under /php/images as image<id>.jpg, which is also the shape of the
        // imageURL in the sign-in answer.
        return "/php/images/image" + pictureId + ".jpg";
    }

    // The picture as the server keeps it, decoded.
    static Jpeg::Image kept(const std::string &pictureId)
    {
        // An absent picture is decoded from an empty string, so callers check the upload's status
        // before using this.
        return Jpeg::decode(server().context().pictures.content(pictureId).value_or("")).image;
    }
};

// A binary megabyte, 1,048,576 bytes, used for the memory bounds and their messages.
constexpr std::size_t MB = 1024 * 1024;

TEST_F(PictureEndpoints, UploadedPictureIsServedAndRevalidated)
{
    const auto member = server().addMember("Thea");
    const auto pictureId = Crypto::newUuid();
    ASSERT_EQ(body(upload(id(member), pictureId, "gallery", 1, smallJpeg())), "SUCCESS");

    auto client = server().client(Site::MatchService);
    const auto first = client->Get(picturePath(pictureId));
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Type"), "image/jpeg");
    ASSERT_TRUE(Jpeg::decode(first->body));
    const auto etag = first->get_header_value("ETag");
    const auto lastModified = first->get_header_value("Last-Modified");
    ASSERT_FALSE(etag.empty());
    ASSERT_FALSE(lastModified.empty());

    // A matching ETag or Last-Modified gives 304 with no body, while a different ETag gets the
    // full picture again.
    EXPECT_EQ(client->Get(picturePath(pictureId), { { "If-None-Match", etag } })->status, 304);
    EXPECT_EQ(client->Get(picturePath(pictureId), { { "If-Modified-Since", lastModified } })->status, 304);
    EXPECT_EQ(client->Get(picturePath(pictureId), { { "If-None-Match", "\"older\"" } })->status, 200);

    // The sign-in answer and the user list now carry it.
    const auto record = json(get(
        "/php/tarvik_login.php", { { "email", member.email }, { "password", TestServer::memberPassword } }));
    ASSERT_EQ(record["images"].size(), 1u);
    EXPECT_EQ(record["images"][0]["imageID"], pictureId);
    EXPECT_EQ(record["images"][0]["tag"], 1);
    // The URL is the configured match service base followed by the same path the fetches above
    // used.
    EXPECT_EQ(record["images"][0]["imageURL"], server().config().matchServiceBase() + picturePath(pictureId));
}

TEST_F(PictureEndpoints, ProfilePictureBecomesTheMembersAndGalleryTagReplacesItsSlot)
{
    const auto member = server().addMember("Julie");
    const auto profileId = Crypto::newUuid();
    // An upload in profile mode sets the member's profile picture to the uploaded id.
    ASSERT_EQ(body(upload(id(member), profileId, "profile", 0, smallJpeg())), "SUCCESS");
    EXPECT_EQ(server().context().members.find(member.id)->profilePicture, profileId);

    const auto first = Crypto::newUuid();
    const auto second = Crypto::newUuid();
    // Both uploads use tag 2, so the second takes the first's slot: the gallery keeps one picture
    // and the first is no longer served.
    upload(id(member), first, "gallery", 2, smallJpeg());
    upload(id(member), second, "gallery", 2, smallJpeg());
    const auto gallery = server().context().pictures.gallery(member.id);
    ASSERT_EQ(gallery.size(), 1u);
    EXPECT_EQ(gallery[0].id, second);
    EXPECT_EQ(server().client(Site::MatchService)->Get(picturePath(first))->status, 404);
}

TEST_F(PictureEndpoints, DeletedPictureAnswers777AndIsGone)
{
    const auto member = server().addMember("Amalie");
    const auto pictureId = Crypto::newUuid();
    upload(id(member), pictureId, "profile", 0, smallJpeg());
    // A successful delete answers "777"; a second delete of the same id answers 404.
    EXPECT_EQ(body(get("/php/deleteImage.php", { { "imageid", pictureId } })), "777");
    EXPECT_EQ(server().client(Site::MatchService)->Get(picturePath(pictureId))->status, 404);
    // Deleting the profile picture also clears the member's profilePicture field.
    EXPECT_FALSE(server().context().members.find(member.id)->profilePicture);
    EXPECT_EQ(get("/php/deleteImage.php", { { "imageid", pictureId } })->status, 404);
}

TEST_F(PictureEndpoints, PictureIdsThatAreNoUuidsAreRefused)
{
    const auto member = server().addMember("Eline");
    const auto kept = Crypto::newUuid();
    upload(id(member), kept, "gallery", 1, smallJpeg());
    // Ids made of traversal paths, an encoded traversal, a short number, a non-UUID, a UUID joined
    // to a traversal, an empty id and an encoded NUL must each be refused by delete, fetch and
    // upload.
    for (const std::string &bad : std::vector<std::string> { "../../vakonett.db", "..%2F..%2Fsecret.key",
             "123", "not-a-uuid", kept + "/../" + kept, "", "%00" }) {
        EXPECT_EQ(get("/php/deleteImage.php", { { "imageid", bad } })->status, 400) << bad;
        const auto fetched = server().client(Site::MatchService)->Get("/php/images/image" + bad + ".jpg");
        EXPECT_TRUE(fetched->status == 400 || fetched->status == 404) << bad << " " << fetched->status;
        EXPECT_NE(fetched->status, 200);
        EXPECT_EQ(upload(id(member), bad, "gallery", 3, smallJpeg())->status, 400) << bad;
    }
    // Only the valid upload made before the loop is left in the gallery.
    EXPECT_EQ(server().context().pictures.gallery(member.id).size(), 1u);
}

TEST_F(PictureEndpoints, UploadsThatAreNoJpegOrTooLargeAreRefused)
{
    const auto member = server().addMember("Guro");
    const auto jpeg = smallJpeg();
    struct Case
    {
        const char *name;
        std::string file;
        int status;
    };
    // Text, a PNG signature and a JPEG cut in half get 415; a valid JPEG padded past 5 MB gets 413
    // instead.
    const Case cases[] = {
        { "text", "this is not a picture", 415 },
        { "PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0'), 415 },
        { "cut JPEG", jpeg.substr(0, jpeg.size() / 2), 415 },
        { "over 5 MB", jpeg + std::string(5 * 1024 * 1024, '\0'), 413 },
    };
    for (const auto &c : cases) {
        const auto pictureId = Crypto::newUuid();
        EXPECT_EQ(upload(id(member), pictureId, "gallery", 1, c.file)->status, c.status) << c.name;
        EXPECT_FALSE(server().context().pictures.find(pictureId)) << c.name;
    }
    // A picture mode other than profile or gallery is refused with 400.
    EXPECT_EQ(upload(id(member), Crypto::newUuid(), "avatar", 1, jpeg)->status, 400);
    // No session acts for an id that names no member.
    EXPECT_EQ(upload("999999", Crypto::newUuid(), "gallery", 1, jpeg)->status, 403);
    // None of the refused uploads left a picture behind.
    EXPECT_TRUE(server().context().pictures.gallery(member.id).empty());
}

TEST_F(PictureEndpoints, DecodingCostsNoMoreThanItsLimitsAllow)
{
    // Where the kernel keeps no high-water mark that can be reset, only the answers are checked.
    const bool peakTells = kResidentSizeTells && resetPeakResident();
    const auto member = server().addMember("Ingrid");
    using Coding = TestPictures::Coding;
    struct Case
    {
        const char *what;
        std::string file;
        int status;
        int keptWidth; // when kept
        std::size_t peakGrowth; // the most the server's memory may grow while it answers
    };
    // The rows with 32 and 33 scans of the same 400×300 picture bracket the number of scans the
    // decoder accepts: 32 is kept at full width, 33 is refused.
    const Case cases[] = {
        // 270 kB of scans, each a pass over 25 million pixels: minutes of work when scans were not counted.
        // Its coefficients alone (50 MB) and the pixels are over the memory limit already.
        { "5,000 scans of a grey 5000×5000 picture", TestPictures::repeatedScans(5000, 5000, 5000), 413, 0,
            16 * MB },
        { "5,000 scans of a grey 1000×1000 picture", TestPictures::repeatedScans(1000, 1000, 5000), 422, 0,
            16 * MB },
        { "33 scans", TestPictures::repeatedScans(400, 300, 33), 422, 0, 16 * MB },
        { "32 scans", TestPictures::repeatedScans(400, 300, 32), 200, 400, 16 * MB },
        // Kept whole as coefficients until its last scan (75 MB), with its pixels: over 200 MB before.
        { "a progressive colour 5000×5000 picture", TestPictures::flat(5000, 5000, true, Coding::Progressive),
            413, 0, 16 * MB },
        // Decoded at half its size, the smallest that is still at least 1600 pixels wide.
        { "a colour 5000×5000 picture", TestPictures::flat(5000, 5000, true, Coding::Baseline), 200, 2500,
            48 * MB },
        { "a progressive colour 1000×750 picture", TestPictures::flat(1000, 750, true, Coding::Progressive),
            200, 1000, 16 * MB },
        { "a 6000×5000 picture, over 25 million pixels",
            TestPictures::flat(6000, 5000, false, Coding::Baseline), 413, 0, 16 * MB },
    };
    for (const auto &row : cases) {
        const auto pictureId = Crypto::newUuid();
        // The peak is reset before each upload so the growth measures that upload alone.
        resetPeakResident();
        const auto before = residentBytes();
        const auto answer = upload(id(member), pictureId, "gallery", 1, row.file);
        // Clamps at zero when the peak reads lower than the earlier reading: before 120 MB and
        // peak 100 MB gives 100 − 100 = 0, not an unsigned wrap.
        const auto growth = peakResidentBytes() - std::min(before, peakResidentBytes());
        ASSERT_TRUE(answer) << row.what;
        EXPECT_EQ(answer->status, row.status) << row.what << ": " << answer->body;
        // A picture must be stored exactly when the answer is 200.
        EXPECT_EQ(server().context().pictures.find(pictureId).has_value(), row.status == 200) << row.what;
        if (row.status == 200) {
            EXPECT_EQ(kept(pictureId).width, row.keptWidth) << row.what;
        }
        if (peakTells) {
            EXPECT_LT(growth, row.peakGrowth) << row.what << ": " << growth / MB << " MB";
        }
    }
}

TEST_F(PictureEndpoints, UploadsBeyondTheCoresWaitOrAreAskedToComeBackWithinBoundedMemory)
{
    // Where the kernel keeps no high-water mark that can be reset, only the answers are checked.
    const bool peakTells = kResidentSizeTells && resetPeakResident();
    const auto member = server().addMember("Sigrid");
    (void)server().sessionOf(member.id); // opened before the uploads read it from their threads
    // About 45 MB to decode: its coefficients (37 MB), and its pixels at half its size.
    const auto file = TestPictures::flat(4000, 3000, true, TestPictures::Coding::Progressive);
    // hardware_concurrency may return 0, so at least one core is assumed, which makes at least 4
    // uploads.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Four uploads per core is more than can decode at once, so some must wait or be sent away
    // with 503.
    const int uploads = 4 * cores;
    std::vector<std::string> ids;
    for (int i = 0; i < uploads; ++i)
        ids.push_back(Crypto::newUuid());

    resetPeakResident();
    const auto before = residentBytes();
    std::vector<std::future<httplib::Result>> answers;
    for (int i = 0; i < uploads; ++i) {
        // Each upload uses its own id and its tag i, so no two share a gallery slot and every
        // upload kept adds one gallery entry.
        answers.push_back(std::async(std::launch::async,
            [&, i] { return upload(id(member), ids[static_cast<std::size_t>(i)], "gallery", i, file); }));
    }
    int kept = 0;
    for (auto &pending : answers) {
        const auto answer = pending.get();
        ASSERT_TRUE(answer);
        // A 503 must say when to come back; any other answer must be 200 and counts as kept.
        if (answer->status == 503) {
            EXPECT_FALSE(answer->get_header_value("Retry-After").empty());
        } else {
            EXPECT_EQ(answer->status, 200) << answer->body;
            ++kept;
        }
    }
    // Clamped at zero in the same way as in the test above.
    const auto growth = peakResidentBytes() - std::min(before, peakResidentBytes());
    EXPECT_GE(kept, 1);
    // The gallery must hold exactly the uploads answered with 200, no more and no fewer.
    EXPECT_EQ(server().context().pictures.gallery(member.id).size(), static_cast<std::size_t>(kept));
    if (peakTells) {
        // As many decodes at once as there are cores, each within its limit; every upload waiting beside
        // them holds only its body.
        EXPECT_LT(growth, static_cast<std::size_t>(cores) * Jpeg::Limits {}.maxMemoryBytes + 32 * MB)
            << uploads << " uploads on " << cores << " cores: " << growth / MB << " MB";
    }
}

// The images directory and the stored file must carry exactly the modes DataDirectory defines.
TEST_F(PictureEndpoints, KeptPicturesAreTheOwnersAlone)
{
    const auto member = server().addMember("Oda");
    const auto pictureId = Crypto::newUuid();
    ASSERT_EQ(body(upload(id(member), pictureId, "gallery", 1, smallJpeg())), "SUCCESS");
    const auto directory = server().dataDir() / "images";
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(directory).permissions(), DataDirectory::directoryMode);
    EXPECT_EQ(fs::status(directory / (pictureId + ".jpg")).permissions(), DataDirectory::fileMode);
}

TEST_F(PictureEndpoints, RequestBodyOverTheLimitIsRefused)
{
    const auto member = server().addMember("Hanna");
    // A 7 MB body is above the request limit, so it is refused with 413 and leaves nothing in the
    // gallery.
    const auto answer
        = upload(id(member), Crypto::newUuid(), "gallery", 1, std::string(7 * 1024 * 1024, 'x'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_TRUE(server().context().pictures.gallery(member.id).empty());
}

} // namespace
} // namespace vk::server::test
