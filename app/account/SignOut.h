// Signing out (which wipes the stored state and ends the app) and the VakoMatch deactivation question.
#pragma once

namespace vk {

class Control;
class ViewController;

class SignOut final
{
public:
    explicit SignOut(ViewController &vc)
        : m_vc(vc)
    {
    }

    void startLogOut(Control *sender);
    void doLogOut();
    // Signs out before the app has shown anything: the stored state is wiped as by doLogOut, the app goes on.
    void signOutAtStart();
    void startDeleteAccount(Control *sender);

private:
    // The steps of doLogOut after the store is wiped, in its order.
    void showWelcomeScreen();
    void forgetSessionAndWebPages();
    void exitShortly();

    // Empties the store but for the test mode and the e-mail, and stores the signed-out state.
    void wipeStore();

    ViewController &m_vc;
};

} // namespace vk
