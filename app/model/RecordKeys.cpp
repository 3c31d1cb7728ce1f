// Each record's keys, written once. The archive order is the stored layout's: keep it.
#include "app/model/RecordKeys.h"

namespace vk {

template<> std::span<const RecordKey<MyUser>> recordKeys<MyUser>()
{
    static const RecordKey<MyUser> keys[] = {
        { "userID", "userID", &MyUser::userID },
        { "phoneNo", "phone", &MyUser::phoneNo },
        { "userName", "username", &MyUser::userName },
        { "displayName", "displayname", &MyUser::displayName },
        { "active", nullptr, &MyUser::active },
        { "age", "age", &MyUser::age },
        { "sex", "sex", &MyUser::sex },
        { "infoText", "infotext", &MyUser::infoText },
        { "profilePic", "profilepic", &MyUser::profilePic },
        { "lat", "lat", &MyUser::lat },
        { "lon", "lon", &MyUser::lon },
        { "school", "school", &MyUser::school },
        { "vakoKull", "vakokull", &MyUser::vakoKull },
        { "hasProfile", "hasprofile", &MyUser::hasProfile },
        { "images", nullptr, &MyUser::images },
    };
    return keys;
}

template<> std::span<const RecordKey<MyMatch>> recordKeys<MyMatch>()
{
    static const RecordKey<MyMatch> keys[] = {
        { "matchID", "matchID", &MyMatch::matchID },
        { "userID", "userID", &MyMatch::userID },
        { "userID1", "userID1", &MyMatch::userID1 },
        { "userID2", "userID2", &MyMatch::userID2 },
        { "displayName", "displayname", &MyMatch::displayName },
        { "profilePic", "profilepic", &MyMatch::profilePic },
        { "counter", "counter", &MyMatch::counter },
        { "newMessages", nullptr, &MyMatch::newMessages },
    };
    return keys;
}

template<> std::span<const RecordKey<GalleryImage>> recordKeys<GalleryImage>()
{
    static const RecordKey<GalleryImage> keys[] = {
        { "localFilePath", nullptr, &GalleryImage::localFilePath },
        { "imageID", "imageID", &GalleryImage::imageID },
        { "imageURL", "imageURL", &GalleryImage::imageURL },
        { "caption", "caption", &GalleryImage::caption },
        { "myTag", "tag", &GalleryImage::myTag },
    };
    return keys;
}

template<> std::span<const RecordKey<ViewedUser>> recordKeys<ViewedUser>()
{
    static const RecordKey<ViewedUser> keys[] = {
        { "userID", nullptr, &ViewedUser::userID },
        { "action", nullptr, &ViewedUser::action },
    };
    return keys;
}

} // namespace vk
