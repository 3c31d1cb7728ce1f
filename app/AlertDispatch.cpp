// The alert dispatch table.
#include "app/AlertDispatch.h"

#include "app/Lifecycle.h"
#include "app/ViewController.h"
#include "app/account/SignOut.h"
#include "app/account/Terms.h"
#include "app/chat/MatchList.h"
#include "app/matching/LocationUpload.h"
#include "app/profile/CandidateProfile.h"
#include "app/profile/Gallery.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/recruitment/Invitation.h"
#include "platform/ui/AlertView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDispatch, "vk.alerts")

namespace vk {

void AlertDispatch::clickedButton(AlertView &alert, int buttonIndex)
{
    ViewController &vc = m_vc;
    const QString title = alert.buttonTitle(buttonIndex);
    const int tag = alert.tag();
    const QString typed = alert.textFieldText();

    struct Row
    {
        const char16_t *title;
        std::function<void()> action;
    };
    // clang-format off
    const Row table[] = {
        {u"Gå til VakoMatch", [&] { vc.vakoMatch().setHasProfile(); vc.vakoMatch().gotoHeart(); }},
        {u"Sett opp", [&] { vc.ownProfile().gotoProfile(); }},
        {u"Fra kamera", [&] { vc.gallery().openCamera(); }},
        {u"Fra bibliotek", [&] { vc.gallery().openLibrary(); }},
        {u"Slett", [&] { vc.gallery().confirmDeleteGalleryPicture(); }},
        {u"Slett bilde", [&] { vc.gallery().doDeleteGalleryPicture(); }},
        {u"Rediger profil", [&] { vc.vakoMatch().doEditProfile(); }},
        {u" Tillat ", [&] { vc.location().accessLocation(); }},
        {u"Slett match", [&] { vc.matchList().doDeleteMatch(tag); }},
        {u"Logg ut", [&] { vc.signOut().doLogOut(); }},
        {u"Ikke nå", [&] { vc.invitation().verveLater(); }},
        {u"Start verving", [&] { vc.invitation().startVerving(); }},
        {u" OK ", [] { }},
        {u"Deaktiver konto", [&] { vc.vakoMatch().doDeactivateAccount(); }},
        {u"Switch now!", [&] { vc.lifecycle().checkTestModeCode(typed); }},
        {u"Godtar", [&] { vc.terms().acceptEULA(); }},
        {u"Godtar ikke", [&] { vc.terms().rejectEULA(); }},
        {u"Les på nett", [&] { vc.terms().readEULA(); }},
        {u"Ja, rapporter", [&] { vc.candidateProfile().reportUser(); }},
        {u"Last opp bilder", [&] {
             if (vc.screenState().currSection == QLatin1String("profile")) {
                 vc.vakoMatch().doEditProfile();
             } else {
                 vc.ownProfile().gotoProfile();
                 vc.performAfter(QStringLiteral("doEditProfile"), 0.2, [&vc] { vc.vakoMatch().doEditProfile(); });
             }
         }},
    };
    // clang-format on
    for (const Row &row : table) {
        if (title == QStringView(row.title)) {
            qCDebug(lcDispatch).noquote() << "alert answer" << title;
            row.action();
            return;
        }
    }
}

} // namespace vk
