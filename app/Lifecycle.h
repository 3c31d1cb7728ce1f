// The app's life with the platform: the background check, reachability, the status bar, the test/live
// switch and ending the process.
#pragma once

#include <QRectF>

namespace vk {

class ViewController;

class Lifecycle final
{
public:
    explicit Lifecycle(ViewController &vc)
        : m_vc(vc)
    {
    }

    // Runs every 0.1 s for as long as the process lives; a stored background flag runs the web sign-in.
    void checkHasBeenInBackground();
    void setReachabilityNotification();
    void reachabilityChanged();
    // A status bar taller than 20 points moves the content up by 20 points.
    void compensateForPhoneCall(const QRectF &statusBarFrame);
    // The hidden test/live dialogue behind its access code.
    void startSetTestMode();
    // Checks the code typed into the dialogue: a match flips the mode, anything else says so.
    void checkTestModeCode(const QString &typed);
    void setIsTestMode();
    void exitApp();

private:
    ViewController &m_vc;
};

} // namespace vk
