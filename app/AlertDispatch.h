// The one place where the answer to an alert becomes an action: by the exact title of the pressed button.
#pragma once

#include <QString>

namespace vk {

class AlertView;
class ViewController;

class AlertDispatch final
{
public:
    explicit AlertDispatch(ViewController &vc)
        : m_vc(vc)
    {
    }

    // Compares the pressed button's title, exactly, with the table in order; the first match acts and a
    // title that matches none ("Avbryt", "OK", " Ikke nå " …) does nothing.
    void clickedButton(AlertView &alert, int buttonIndex);

private:
    ViewController &m_vc;
};

} // namespace vk
