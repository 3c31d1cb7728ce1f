// The app-specific commands of the automation driver: the app hands these in; a missing one answers an error.
#pragma once

#include <QJsonObject>
#include <functional>

namespace vk {

struct AutomationHooks
{
    // Gets the whole request; returns fields to add to the answer, or {"error": "..."} to refuse it.
    using Hook = std::function<QJsonObject(const QJsonObject &request)>;

    Hook setLocation; // {"latitude", "longitude", "accuracy"}: the next position fix
    Hook authorize; // {"service": "location" | "contacts" | "photos", "granted": bool}
    Hook setContacts; // {"contacts": [{"firstName", "lastName", "phones": [...]}]}
    Hook pickPicture; // {"path"} or {"cancel": true}: what the picture picker returns
    Hook background; // the app goes to the background
    // Ends the app after the answer went out (default: QCoreApplication::quit()).
    std::function<void()> quit;
};

} // namespace vk
