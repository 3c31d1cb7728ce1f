// Test PhotoAlbum: keeps the saved pictures.
#pragma once

#include "platform/devices/PhotoAlbum.h"

#include <QList>

namespace vk {

class FakePhotoAlbum final : public PhotoAlbum
{
public:
    bool save(const QImage &picture) override
    {
        if (m_failing)
            return false;
        m_saved << picture;
        return true;
    }

    void setFailing(bool failing) { m_failing = failing; }
    [[nodiscard]] const QList<QImage> &saved() const { return m_saved; }

private:
    QList<QImage> m_saved;
    bool m_failing = false;
};

} // namespace vk
