// The child of the store kill test: restores the store, then writes the archived lists and a preference
// in a loop, each through the app's own persistence, and reports "flushed N" once round N is on disk.
#include "StoreRound.h"

#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "platform/storage/Preferences.h"

#include <cstdio>

using namespace vk;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_writer PREFERENCES_FILE\n");
        return 2;
    }
    Preferences prefs(QString::fromLocal8Bit(argv[1]));
    MemberLists member;
    Persistence persistence(prefs, member);
    std::printf("loaded %lld\n", static_cast<long long>(prefs.integerValue(keys::verveCounter)));
    std::fflush(stdout);
    for (qint64 round = prefs.integerValue(keys::verveCounter) + 1;; ++round) {
        // One flush per list, as the app saves them, and the counter last: it names a round only
        // once every list of that round is on disk.
        member.likesArray = storeRound::likes(round);
        member.dislikesArray = storeRound::dislikes(round);
        persistence.saveLikesDislikesArray();
        member.myMatches = storeRound::matches(round);
        persistence.saveMyMatchesArray();
        member.myGalleryArray = storeRound::gallery(round);
        persistence.saveMyGalleryArray();
        persistence.setInteger(keys::verveCounter, round);
        std::printf("flushed %lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
}
