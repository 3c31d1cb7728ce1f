// Signing out (which wipes the stored state and ends the app) and the VakoMatch deactivation question.
#pragma once

namespace vk {

class Control;
class ViewController;

class SignOut final {
public:
    explicit SignOut(ViewController &vc) : m_vc(vc) { }

    void startLogOut(Control *sender);
    void doLogOut();
    void startDeleteAccount(Control *sender);

private:
    ViewController &m_vc;
};

} // namespace vk
