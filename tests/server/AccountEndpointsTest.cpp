// The account endpoints as the app calls them: sign-in, site token, e-mail check, device, profile, schools.
#include "ServerSuite.h"

#include "server/common/Crypto.h"
#include "server/store/MemberStore.h"
#include "server/store/PushStore.h"
#include "server/store/SessionStore.h"

#include <cctype>
#include <set>

namespace vk::server::test {
namespace {

// The fixture adds nothing to the suite with its default arguments.
class AccountEndpoints : public ServerSuite<>
{
};

TEST_F(AccountEndpoints, SignInAnswersTheMembersRecordWithEveryKey)
{
    const auto member = server().addMember("Kari");
    // The sign-in takes the address and the password the test server gives every member it adds.
    const auto answer = get(
        "/php/tarvik_login.php", { { "email", member.email }, { "password", TestServer::memberPassword } });
    // A hundred bytes separates a full record from the short answers to refused sign-ins checked
    // in the next test.
    ASSERT_GE(body(answer).size(), 100u);
    const auto record = json(answer);
    for (const char *key :
        { "myToken", "matches", "images", "schools", "userID", "username", "displayname", "age", "sex",
            "infotext", "profilepic", "vakokull", "phone", "lat", "lon", "school", "hasprofile" })
        EXPECT_TRUE(record.contains(key)) << key;
    EXPECT_EQ(record["userID"], id(member));
    EXPECT_EQ(record["displayname"], "Kari");
    EXPECT_EQ(record["hasprofile"], true);
    // The school comes escaped as ISO-8859-1, and a member without a picture has the no-picture address.
    EXPECT_EQ(record["school"], "%C5s%20videreg%E5ende%20skole");
    // A member without a picture gets the live member site's base address as the picture.
    EXPECT_EQ(record["profilepic"], server().config().memberSiteLiveBase());
    // The app compares this with the member site's e-mail address.
    EXPECT_EQ(record["username"], member.email);
    EXPECT_TRUE(record["matches"].is_array());
    EXPECT_TRUE(record["images"].is_array());
}

TEST_F(AccountEndpoints, RefusedCredentialsGetAShortAnswer)
{
    const auto member = server().addMember("Per", "gutt");
    // The four attempts are: wrong password, unknown address, empty password and no password
    // field.
    const AppQuery::Values attempts[] = {
        { { "email", member.email }, { "password", "feil passord" } },
        { { "email", "ingen@test.vakonett" }, { "password", TestServer::memberPassword } },
        { { "email", member.email }, { "password", "" } },
        { { "email", member.email } },
    };
    for (const auto &values : attempts) {
        // Both the sign-in and the token endpoint answer each refused attempt with fewer than 100
        // bytes.
        EXPECT_LT(body(get("/php/tarvik_login.php", values)).size(), 100u);
        EXPECT_LT(body(get("/php/getToken.php", values)).size(), 100u);
    }
}

TEST_F(AccountEndpoints, SiteTokenSignsTheMemberInOnTheMemberSite)
{
    const auto member = server().addMember("Lise");
    const auto token = body(
        get("/php/getToken.php", { { "email", member.email }, { "password", TestServer::memberPassword } }));
    // The expectation asks for at least one '+', '/' or '=', so a token of letters and digits only
    // would fail.
    EXPECT_NE(token.find_first_of("+/="), std::string::npos) << token;
    // The session store maps the returned token back to the member, as the member site does when
    // signing in with it.
    EXPECT_EQ(server().context().sessions.memberOfSiteToken(token), member.id);
}

TEST_F(AccountEndpoints, EmailCheckGoesFromEncryptedIdToThePlainAddress)
{
    const auto member = server().addMember("Ola", "gutt");
    // The encrypted id must be longer than 40 characters.
    const auto encryptedId = body(get("/php/encryptUserId.php", { { "userid", id(member) } }));
    EXPECT_GT(encryptedId.size(), 40u);

    auto site = server().client(Site::MemberSiteLive);
    // The member site's lookup takes the app's basic credentials, given by the test server.
    site->set_basic_auth(TestServer::appUser, TestServer::appPassword);
    const auto lookup = nlohmann::json::parse(
        site->Post("/appapi/eval_login/", AppQuery::form({ { "token", encryptedId } }),
                "application/x-www-form-urlencoded")
            ->body);
    ASSERT_EQ(lookup["message"], "SUCCESS");
    const auto encryptedEmail = lookup["data"].get<std::string>();
    // With no '@', the lookup did not hand back the plain address.
    EXPECT_EQ(encryptedEmail.find('@'), std::string::npos);

    // Decrypting the lookup's answer yields the member's own address.
    EXPECT_EQ(body(get("/php/decryptUserEmail.php", { { "userid", encryptedEmail } })), member.email);
    // An id sealed for one purpose does not open as the other.
    EXPECT_EQ(
        body(get("/php/decryptUserEmail.php", { { "userid", encryptedId } })).find('@'), std::string::npos);
}

TEST_F(AccountEndpoints, EmailUpdateTakesOnlyTheAccountsOwnAddress)
{
    const auto member = server().addMember("Anne");
    std::string upper = member.email;
    // Only the case of the first letter changes, so the address is the member's own; it is
    // accepted and stored with the case as sent.
    upper[0] = static_cast<char>(std::toupper(upper[0]));
    EXPECT_EQ(
        body(get("/php/updateUserEmail.php", { { "userid", id(member) }, { "email", upper } })), "SUCCESS");
    EXPECT_EQ(server().context().members.find(member.id)->email, upper);

    const auto other
        = get("/php/updateUserEmail.php", { { "userid", id(member) }, { "email", "annen@test.vakonett" } });
    // A different address is refused with 403, and the stored address stays the upper-case one.
    EXPECT_EQ(other->status, 403);
    EXPECT_EQ(server().context().members.find(member.id)->email, upper);
}

TEST_F(AccountEndpoints, DeviceRegistrationBindsAnExistingInstallation)
{
    const auto member = server().addMember("Siri");
    // The installation is created in the push store first, because the endpoint binds only an
    // installation that exists.
    const auto installation = server().context().push.create("beef", "desktop", 0);
    EXPECT_EQ(body(get("/php/updateDeviceToken.php",
                  { { "userid", id(member) }, { "devicetoken", installation.id } })),
        "SUCCESS");
    EXPECT_EQ(server().context().members.find(member.id)->installationId, installation.id);

    // Before the push registration the app sends no installation; it still gets an answer, and nothing
    // changes.
    for (const char *unknown : { "", "(null)", "00000000-0000-4000-8000-000000000000" }) {
        const auto answer
            = get("/php/updateDeviceToken.php", { { "userid", id(member) }, { "devicetoken", unknown } });
        // Each unknown value is answered with 404 instead of being stored.
        EXPECT_EQ(answer->status, 404) << unknown;
    }
    EXPECT_EQ(server().context().members.find(member.id)->installationId, installation.id);
}

TEST_F(AccountEndpoints, ProfileUpdateIsStoredAsTheTextTheEscapesStandFor)
{
    const auto member = server().addMember("Eva");
    // The values hold '&' and a non-ASCII letter, and must be stored exactly as given, with the
    // age as the number 19.
    EXPECT_EQ(body(get("/php/updateProfile.php",
                  { { "userid", id(member) }, { "displayname", "Eva Ø" }, { "age", "19" }, { "sex", "jente" },
                      { "infotext", "Glad i ski & sol" }, { "school", "Ås & Ski" },
                      { "vakokull", "Vako 2028" }, { "hasprofile", "YES" } })),
        "SUCCESS");
    const auto stored = server().context().members.find(member.id);
    EXPECT_EQ(stored->displayName, "Eva Ø");
    EXPECT_EQ(stored->age, 19);
    EXPECT_EQ(stored->infoText, "Glad i ski & sol");
    EXPECT_EQ(stored->school, "Ås & Ski");
    EXPECT_EQ(stored->vakoKull, "Vako 2028");
}

// A nickname goes into other members' push titles, where a phone makes a link of an address.
TEST_F(AccountEndpoints, NicknamesWithALinkAreRefused)
{
    const auto member = server().addMember("Vilde");
    // Every required profile field is sent each time and only the nickname varies, so a refusal
    // comes from the nickname alone.
    const auto update = [&](const std::string &nickname) {
        return get("/php/updateProfile.php",
            { { "userid", id(member) }, { "displayname", nickname }, { "age", "19" }, { "sex", "jente" },
                { "infotext", "" }, { "school", "Ås" }, { "vakokull", "Vako 2028" } });
    };
    const struct
    {
        const char *nickname;
        bool refused;
    } rows[] = {
        { "https://vinn.example", true },
        { "Se HTTP://x", true },
        { "ftp://a", true },
        { "WWW.vinn.example", true },
        { "hei www.x.no", true },
        { "Vilde www", false },
        { "Vilde.www", false },
        { "Vilde :// ", true },
        { "Vilde Ø", false },
    };
    for (const auto &row : rows) {
        const auto answer = update(row.nickname);
        ASSERT_TRUE(answer) << row.nickname;
        // A refusal is a 400 with a message naming the link; an accepted nickname is stored as
        // sent.
        EXPECT_EQ(answer->status, row.refused ? 400 : 200) << row.nickname;
        if (row.refused)
            EXPECT_NE(answer->body.find("kallenavnet kan ikke inneholde en lenke"), std::string::npos)
                << answer->body;
        else
            EXPECT_EQ(server().context().members.find(member.id)->displayName, row.nickname);
    }
    // The last accepted row is the one that remains stored, so no refused row overwrote it.
    EXPECT_EQ(server().context().members.find(member.id)->displayName, "Vilde Ø");
}

TEST_F(AccountEndpoints, DeactivationTakesTheMemberOutOfTheUserList)
{
    const auto member = server().addMember("Gro");
    const auto staying = server().addMember("Bjørg");
    EXPECT_EQ(body(get("/php/deactivateAccount.php", { { "userid", id(member) } })), "SUCCESS");
    // The user list gives each id as a string under userId, collected into a set for lookup.
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    std::set<std::string> listed;
    for (const auto &user : users)
        listed.insert(user["userId"].get<std::string>());
    EXPECT_TRUE(listed.count(id(staying)));
    EXPECT_FALSE(listed.count(id(member)));
    // The site account stays: the member can still sign in, without a profile.
    const auto record = json(get(
        "/php/tarvik_login.php", { { "email", member.email }, { "password", TestServer::memberPassword } }));
    // The deactivated member still signs in, but the record says there is no profile.
    EXPECT_EQ(record["hasprofile"], false);
}

TEST_F(AccountEndpoints, SmallAnswers)
{
    const auto member = server().addMember("Tone");
    EXPECT_EQ(
        body(get("/php/getCurrentHappening.php")), server().config().publicSiteBase() + "/arrangementer");
    EXPECT_TRUE(json(get("/php/getSchools.php"))["schools"].is_array());
    EXPECT_EQ(body(get("/php/reportUser.php", { { "userid", id(member) } })), "SUCCESS");
    // Reporting an id that matches no member gives 404 rather than SUCCESS.
    EXPECT_EQ(get("/php/reportUser.php", { { "userid", "999999" } })->status, 404);
}

} // namespace
} // namespace vk::server::test
