// One member as the store keeps it: the site account and the VakoMatch profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk::server {

struct Member
{
    std::int64_t id = 0;
    std::string email;
    std::string username;
    std::string randId;
    std::string displayName;
    int age = 0;
    std::string sex;
    std::string infoText;
    std::optional<std::string> profilePicture; // picture id
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<std::string> school;
    std::optional<std::string> vakoKull;
    std::string phone;
    bool hasProfile = false;
    std::optional<std::string> installationId;
    bool answersChat = false;
    // Suspended by an operator: hidden from the other members and refused at sign-in.
    bool suspended = false;
};

// The profile fields a member sets from the app.
struct ProfileUpdate
{
    std::string displayName;
    int age = 0;
    std::string sex;
    std::string infoText;
    std::string school;
    std::string vakoKull;
};

} // namespace vk::server
