// What happens to the member's session, for the features that start or stop work with it.
#pragma once

#include "platform/core/Signal.h"

namespace vk {

// How the member came to be signed in.
enum class SignedInBy {
    SignInAnswer, // the sign-in form's answer has just been stored
    StoredSignIn, // a start found a stored sign-in and restored the member
};

struct SessionEvents
{
    // The member is known (their record, matches and gallery are in place) and the main screen is up.
    // A fresh sign-in and a signed-in start send it at the same point, so both start the same work.
    Signal<SignedInBy> signedIn;
    // The member signed out: everything started for the session stops.
    Signal<> signedOut;
};

} // namespace vk
