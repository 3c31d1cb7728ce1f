// The picture rule of a match's picture (grid cells, the new-match banner and the chat header).
#pragma once

#include "platform/ui/Geometry.h"

#include <QString>
#include <functional>

namespace vk {

class ImageView;
class MatchService;
class Toolkit;

class MatchPicture final
{
public:
    MatchPicture(Toolkit &kit, MatchService &service, QString memberSiteBase)
        : m_kit(kit)
        , m_service(service)
        , m_memberSiteBase(std::move(memberSiteBase))
    {
    }

    enum class Use {
        Grid, // a failed load leaves the picture hidden
        Banner, // a failed load shows the missing picture: the banner run goes on either way
        ChatHeader, // the picture as the cache has it, no missing-picture substitution
    };

    // Shows the picture at `address` in `view` and fades it in over 0.3 s. The member site's bare base
    // address means "no picture" ("missingimage.png"); other addresses go through the picture cache, and a
    // picture under 10 points wide counts as missing. `settled` runs once the picture is shown or failed.
    void load(
        const Ref<ImageView> &view, const QString &address, Use use, std::function<void()> settled = {});

private:
    Toolkit &m_kit;
    MatchService &m_service;
    QString m_memberSiteBase;
};

} // namespace vk
