// Seeds the demo community: the demo member, members around Oslo, likes, a match, campaign and recruits.
#include "server/demo/DemoSeed.h"

#include "server/common/Crypto.h"
#include "server/common/Encoding.h"
#include "server/common/Jpeg.h"
#include "server/demo/CommunityData.h"
#include "server/demo/PictureArt.h"
#include "server/http/InputRules.h"
#include "server/store/Database.h"
#include "server/store/DatabaseError.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"
#include "server/store/RecruitmentStore.h"
#include "server/store/SeedRecord.h"

#include <array>

namespace vk::server {

namespace {

// These are seed-record keys; once one is set, the matching seed method returns at once without
// touching the stores.
constexpr const char *seededMark = "demo_seeded";
constexpr const char *secondMemberMark = "demo_second_member";

// Holds one set of campaign texts; addCampaign appends suffix to most key names, and successSuffix
// to the success and minimum keys.
struct CampaignVariant
{
    const char *suffix;
    const char *successSuffix;
    const char *header;
    const char *ingress;
    const char *analysis;
    const char *choose;
    const char *sms;
    const char *alertTitle;
    const char *alertText;
    const char *success;
};

// There are three variants with suffixes "", "2" and "Default"; their success keys end in "1", "2"
// and "Default".
constexpr std::array<CampaignVariant, 3> campaign { {
    { "", "1", "Verv venner – vinn hettegenser!",
        "Neste år er du vako! Inviter vennene dine til Vakonett, og vinn en hettegenser med trykk når fem av "
        "dem "
        "har blitt med.",
        "Vi sjekker hvilke av kontaktene dine som ikke er medlemmer ennå …",
        "Velg vennene du vil invitere (høyst 100):",
        "Hei! Jeg er med på Vakonett, avgangselevenes eget nettsted. Bli med du også, det er gratis!",
        "Takk for at du verver!", "Invitasjonene er sendt. Du får beskjed når vennene dine blir medlemmer.",
        "Du har nådd målet – hettegenseren din er på vei!" },
    { "2", "2", "Verv venner – vinn visittkort!",
        "Om to år er det din tur! Inviter vennene dine nå, og vinn 500 visittkort når fem av dem har blitt "
        "med.",
        "Vi sjekker hvilke av kontaktene dine som ikke er medlemmer ennå …",
        "Velg vennene du vil invitere (høyst 100):",
        "Hei! Vi skal bli vako sammen, bli med på Vakonett, det er gratis!", "Tusen takk!",
        "Invitasjonene er sendt. Vi sier fra når noen blir med.",
        "Gratulerer – visittkortene dine er på vei!" },
    { "Default", "Default", "Verv venner til Vakonett",
        "Inviter vennene dine til Vakonett, og vinn fete premier når fem av dem har blitt med.",
        "Vi sjekker hvilke av kontaktene dine som ikke er medlemmer ennå …",
        "Velg vennene du vil invitere (høyst 100):",
        "Hei! Jeg er med på Vakonett. Bli med du også, det er gratis!", "Takk!", "Invitasjonene er sendt.",
        "Gratulerer – du har vunnet vervepremien!" },
} };

// The match's opening conversation, in order; true marks a message from the demo member, and false
// one from the first girl.
constexpr std::array<std::pair<bool, const char *>, 4> conversation { {
    { false, "Hei Mats! Så at du også går på Oslo katedralskole 😊" },
    { true, "Hei! Ja, jeg går i tredje. Du da?" },
    { false, "Andre året, men neste år er jeg vako! Skal du på Vakotreffet i sommer?" },
    { false, "Forresten, bussen vår heter «Nattøgla» 🦉" },
} };

} // namespace

DemoSeed::DemoSeed(Database &database, SeedRecord &seedRecord, MemberStore &members, MatchStore &matches,
    PictureStore &pictures, RecruitmentStore &recruitment)
    : m_database(database)
    , m_seedRecord(seedRecord)
    , m_members(members)
    , m_matches(matches)
    , m_pictures(pictures)
    , m_recruitment(recruitment)
{
}

bool DemoSeed::seed(const std::string &email, const std::string &password, std::string &error)
{
    // The mark is checked first, so later starts succeed even when the demo settings have changed
    // or are gone.
    if (m_seedRecord.value(seededMark))
        return true;
    if (!InputRules::isEmailAddress(email) || password.empty()) {
        error = "the config needs \"demoMemberEmail\" and \"demoMemberPassword\" for --demo";
        return false;
    }
    // If a member already has this address, seeding stops with an error before anything is
    // written.
    if (m_members.findForSignIn(email)) {
        error = "the demo member's e-mail address belongs to a member already";
        return false;
    }
    // Both hashes are made before anything is written, so a failed hash leaves the database
    // untouched.
    const auto demoHash = Crypto::hashPassword(password);
    // The other demo members cannot sign in: their password is random and forgotten at once.
    const auto communityHash = Crypto::hashPassword(Encoding::base64Url(Crypto::randomBytes(24)));
    if (!demoHash || !communityHash) {
        error = "cannot hash a password (out of memory?)";
        return false;
    }
    try {
        // The mark is the last step inside the same write call, so it is recorded only after every
        // member, like, message, picture and campaign text was added; its value is the demo
        // member's id.
        m_database.write([&] {
            const auto demoId = addDemoMember(email, *demoHash);
            addCommunity(demoId, *communityHash);
            addCampaign();
            m_seedRecord.setValue(seededMark, std::to_string(demoId));
        });
    } catch (const DatabaseError &failure) {
        // Only DatabaseError is caught here; it becomes the error text and a false result.
        error = std::string("seeding failed: ") + failure.what();
        return false;
    }
    return true;
}

bool DemoSeed::seedSecondMember(const std::string &email, const std::string &password, std::string &error)
{
    // An empty address means no second member is wanted, which counts as success, as does an
    // earlier seeding.
    if (email.empty() || m_seedRecord.value(secondMemberMark))
        return true;
    if (!InputRules::isEmailAddress(email) || password.empty()) {
        error = "\"demoMember2Email\" needs a valid address and \"demoMember2Password\" a password";
        return false;
    }
    if (m_members.findForSignIn(email)) {
        error = "the second demo member's e-mail address belongs to a member already";
        return false;
    }
    const auto hash = Crypto::hashPassword(password);
    if (!hash) {
        error = "cannot hash a password (out of memory?)";
        return false;
    }
    try {
        m_database.write([&] {
            Member member;
            member.email = email;
            member.username = "vakodemo2";
            member.randId = Encoding::hex(Crypto::randomBytes(4));
            member.displayName = "Sunniva";
            member.age = 19;
            member.sex = "jente";
            member.infoText = "Vako til våren, elsker musikk og lange kvelder med venner.";
            member.lat = CommunityData::osloLat;
            member.lon = CommunityData::osloLon;
            member.school = "Oslo katedralskole";
            member.vakoKull = CommunityData::cohort(1);
            member.phone = "91234568";
            member.hasProfile = true;
            const auto id = m_members.add(member, *hash);
            // Picture seed 11 is used by no other seeded picture.
            addPicture(id, PictureKind::Profile, 0, 11, member.displayName, 480, 480);
            // As in seed, the mark is the last step inside the write and holds the new member's
            // id.
            m_seedRecord.setValue(secondMemberMark, std::to_string(id));
        });
    } catch (const DatabaseError &failure) {
        error = std::string("seeding the second demo member failed: ") + failure.what();
        return false;
    }
    return true;
}

std::string DemoSeed::addPicture(std::int64_t memberId, PictureKind kind, int tag, std::uint32_t seed,
    const std::string &name, int width, int height)
{
    // Each picture gets a fresh UUID, which is also what the caller gets back.
    const std::string id = Crypto::newUuid();
    const auto jpeg = Jpeg::encode(PictureArt::render(seed, PictureArt::initialOf(name), width, height), 82);
    // A member id of 0 or less stores the picture with no owner; addCampaign passes 0 for the
    // campaign picture.
    m_pictures.save(id, memberId > 0 ? std::optional<std::int64_t>(memberId) : std::nullopt, kind, tag, jpeg);
    return id;
}

std::int64_t DemoSeed::addDemoMember(const std::string &email, const std::string &passwordHash)
{
    // The schools are added to the member store before any member that names one of them.
    for (const auto &school : CommunityData::schools())
        m_members.addSchool(school);
    Member demo;
    demo.email = email;
    demo.username = "vakodemo";
    demo.randId = Encoding::hex(Crypto::randomBytes(4));
    demo.displayName = "Mats";
    demo.age = 19;
    demo.sex = "gutt";
    demo.infoText = "Glad i fotball, ski og lange sommerkvelder. Vako neste år!";
    demo.lat = CommunityData::osloLat;
    demo.lon = CommunityData::osloLon;
    demo.school = "Oslo katedralskole";
    demo.vakoKull = CommunityData::cohort(1);
    demo.phone = "91234567";
    demo.hasProfile = true;
    // The returned id is what the pictures, the likes, the match, the recruits and the seed mark
    // refer to.
    const auto id = m_members.add(demo, passwordHash);
    // One profile picture and gallery tags 1 and 2, the last of them drawn with an empty name.
    addPicture(id, PictureKind::Profile, 0, 7, demo.displayName, 480, 480);
    addPicture(id, PictureKind::Gallery, 1, 8, demo.displayName, 480, 640);
    addPicture(id, PictureKind::Gallery, 2, 9, "", 480, 640);
    return id;
}

void DemoSeed::addCommunity(std::int64_t demoMemberId, const std::string &passwordHash)
{
    const auto &girls = CommunityData::girlNames();
    const auto &boys = CommunityData::boyNames();
    const auto &schools = CommunityData::schools();
    const auto &texts = CommunityData::aboutTexts();
    // A fixed start state makes every seeding draw the same ages, texts, places, schools and
    // cohorts; draws are taken in order for each member, so adding or moving one changes every
    // later member.
    std::uint64_t state = 20240611;
    std::vector<std::int64_t> girlIds;
    std::size_t boyCount = 0;
    for (int i = 0; i < communitySize; ++i) {
        // Three girls for every two boys: the demo member looks for girls by default.
        const bool girl = i % 5 < 3;
        // girlIds.size() counts the girls so far and boyCount the boys, so each name in both lists
        // is used exactly once, in list order.
        const auto &name = girl ? girls[girlIds.size() % girls.size()] : boys[boyCount++ % boys.size()];
        Member member;
        member.displayName = name;
        member.username = CommunityData::userNameFor(name, 100 + i);
        member.email = member.username + "@medlem.vakonett.test";
        member.randId = Encoding::hex(Crypto::randomBytes(4));
        // Ages run from 17 to 20.
        member.age = 17 + static_cast<int>(CommunityData::nextRandom(state) % 4);
        member.sex = girl ? "jente" : "gutt";
        member.infoText = texts[CommunityData::nextRandom(state) % texts.size()];
        // The first members are near and in the demo member's own cohort, so a first search finds them.
        const auto [lat, lon] = CommunityData::placeNearOslo(i < 12 ? 8.0 : 29.0, state);
        member.lat = lat;
        member.lon = lon;
        member.school = schools[CommunityData::nextRandom(state) % schools.size()];
        member.vakoKull
            = CommunityData::cohort(i < 12 ? 1 : static_cast<int>(CommunityData::nextRandom(state) % 5));
        // Odd i start from 40000000 and even i from 90000000: i = 0 gives 90001137, and i = 1
        // gives 40001274.
        member.phone = std::to_string((i % 2 ? 40000000 : 90000000) + 137 * (i + 1) + 1000);
        member.hasProfile = true;
        // answersChat is what makes the chat partner reply to messages sent to these members.
        member.answersChat = true;
        const auto id = m_members.add(member, passwordHash);
        // Picture seeds differ by member: 100 + i for the profile picture and 1000 + i * 10 + tag
        // for the gallery.
        addPicture(id, PictureKind::Profile, 0, static_cast<std::uint32_t>(100 + i), name, 480, 480);
        // Even i get one gallery picture, and odd i get two.
        const int galleryCount = 1 + i % 2;
        for (int tag = 1; tag <= galleryCount; ++tag)
            addPicture(
                id, PictureKind::Gallery, tag, static_cast<std::uint32_t>(1000 + i * 10 + tag), "", 480, 640);
        if (girl)
            girlIds.push_back(id);
    }

    // The first girl already matched with the demo member and wrote to him; the next few like him, so that
    // liking them back is a match at once.
    const auto partnerId = girlIds.front();
    // Likes both ways come before the match, and the messages follow in the array's order, so the
    // girl writes the last one.
    m_matches.judge(partnerId, demoMemberId, MatchStore::Verdict::Like);
    m_matches.judge(demoMemberId, partnerId, MatchStore::Verdict::Like);
    m_matches.addMatch(partnerId, demoMemberId);
    for (const auto &[fromDemo, text] : conversation) {
        if (fromDemo)
            m_matches.addMessage(demoMemberId, partnerId, text);
        else
            m_matches.addMessage(partnerId, demoMemberId, text);
    }
    // Girls 1 to 4 like the demo member one way only, and the 36 girls leave room for them.
    for (int i = 1; i <= likersOfDemoMember; ++i)
        m_matches.judge(girlIds[static_cast<std::size_t>(i)], demoMemberId, MatchStore::Verdict::Like);

    // Two recruits, each given by first and last name, are stored for the demo member.
    m_recruitment.addRecruit(demoMemberId, "Sofie", "Berg");
    m_recruitment.addRecruit(demoMemberId, "Henrik", "Dahl");
}

void DemoSeed::addCampaign()
{
    // One campaign picture, owned by no member, serves all three variants.
    const auto pictureId = addPicture(0, PictureKind::Campaign, 0, 4242, "V", 640, 400);
    for (const auto &variant : campaign) {
        // With suffix "2" keys such as "screen1Header2" are written, while the first variant
        // writes a plain "screen1Header".
        const std::string suffix = variant.suffix;
        m_recruitment.setCampaignText("screen1Header" + suffix, variant.header);
        m_recruitment.setCampaignText("screen1Ingress" + suffix, variant.ingress);
        m_recruitment.setCampaignText("screen2Ingress" + suffix, variant.analysis);
        m_recruitment.setCampaignText("screen3TopText" + suffix, variant.choose);
        m_recruitment.setCampaignText("smsMessageText" + suffix, variant.sms);
        m_recruitment.setCampaignText("alertBoxTitle" + suffix, variant.alertTitle);
        m_recruitment.setCampaignText("alertBoxText" + suffix, variant.alertText);
        // Kept as the picture's id; the answer gives its address on the port the server runs on.
        m_recruitment.setCampaignText("screen1Image" + suffix, pictureId);
        // The success keys take successSuffix, so the first variant writes "successMsg1" and
        // "minimumReq1".
        m_recruitment.setCampaignText(std::string("successMsg") + variant.successSuffix, variant.success);
        // The minimum is five in every variant, the number the ingress texts name.
        m_recruitment.setCampaignText(std::string("minimumReq") + variant.successSuffix, "5");
    }
}

} // namespace vk::server
