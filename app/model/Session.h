// The session: live or test mode, the site token and the signed-in state.
#pragma once

#include <QString>

namespace vk {

struct Session
{
    bool testMode = false;
    QString baseURL; // the member-site base address in use
    bool isLoggedIn = false;
    bool hasAgreed = false;
    bool hasBeenInBackground = false;
    bool isReachable = true;
    QString myToken;
};

} // namespace vk
