// The member and their lists: matches, gallery, verdicts, candidates, picker choices, search preferences.
#pragma once

#include "app/model/Records.h"

#include <QStringList>

namespace vk {

struct MemberLists
{
    MyUser myUser;
    QList<MyUser> myUserArray;
    QList<MyMatch> myMatches;
    QList<GalleryImage> myGalleryArray;
    QList<MyMatch> newMatchesArray;
    // The match whose chat is open. Opened from the grid it stands for the record of myMatches with the
    // same match id: the chat writes the counters it learns to both (ChatConversation::raiseCounter).
    MyMatch currMatch;
    // The chat partner.
    QString currMatchName;
    QString currChatUserID;
    QList<ViewedUser> likesArray;
    QList<ViewedUser> dislikesArray;

    // The candidates of the current search; empty means no search result yet.
    QList<VSUser> searchMatchesArray;

    // Choices for the pickers.
    QStringList kullArray;
    QStringList setupKullArray;
    QStringList schoolArray;
    QStringList setupSchoolArray;

    // Search preferences: set by the profile and the pickers, read by the candidate search.
    QString searchGender;
    float searchDistance = 0;
    QString searchKull;
    QString searchSchool;
    bool hasUpdatedSearchPrefs = false;

    // Counters.
    int minimumAccuracy = 0;
    int galleryImageDialogueCounter = 0;
    bool hasVervet = false;
    int verveCounter = 0;

    QString currHappeningUrl;
};

} // namespace vk
