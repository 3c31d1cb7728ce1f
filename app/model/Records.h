// The app's records: plain values owned by the controller and replaced as a whole.
#pragma once

#include <QList>
#include <QString>

namespace vk {

// The signed-in member. A none text is a null QString.
struct MyUser
{
    QString userID;
    QString userName;
    QString displayName;
    int age = 0;
    QString sex;
    QString infoText;
    QString profilePic;
    double lat = 0;
    double lon = 0;
    QString active;
    QString school;
    QString vakoKull;
    bool hasProfile = false;
    QString images;
    QString phoneNo;
    bool operator==(const MyUser &) const = default;
};

// One member of the full user list that the candidate search filters.
struct VSUser
{
    QString randId;
    QString userID;
    QString userName;
    QString displayName;
    int age = 0;
    QString sex;
    QString infoText;
    QString profilePic;
    double lat = 0;
    double lon = 0;
    QString school;
    QString vakoKull;
    QString deviceToken;
    QString pictures;
    bool operator==(const VSUser &) const = default;
};

// The member whose profile is opened from a chat.
struct SearchMatch
{
    QString userID;
    QString displayName;
    QString profilePic;
    int age = 0;
    double lat = 0;
    double lon = 0;
    QString infoText;
    QString pictures;
    bool operator==(const SearchMatch &) const = default;
};

// One mutual match.
struct MyMatch
{
    QString matchID;
    QString userID1;
    QString userID2;
    QString userID;
    QString displayName;
    QString profilePic;
    int counter = 0;
    int newMessages = 0;
    bool operator==(const MyMatch &) const = default;
};

// A candidate the member has judged: action "like" or "dislike".
struct ViewedUser
{
    QString userID;
    QString action;
    bool operator==(const ViewedUser &) const = default;
};

// One picture of the member's own gallery.
struct GalleryImage
{
    QString imageID;
    QString imageURL;
    QString caption;
    QString localFilePath;
    int myTag = 0;
    bool operator==(const GalleryImage &) const = default;
};

// An address-book contact offered for recruitment.
struct Person
{
    QString firstName;
    QString lastName;
    QString phoneNo;
    bool checked = false;
    bool operator==(const Person &) const = default;
};

// One chat message.
struct ChatMessage
{
    QString fromID;
    QString toID;
    QString msg;
    int counter = 0;
    bool operator==(const ChatMessage &) const = default;
};

} // namespace vk
