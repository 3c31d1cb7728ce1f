// The web engine module: WebEngine's default profile with the pages' request interceptor, and its cookies.
#pragma once

#include "platform/render/WebEngineModule.h"
#include "platform/webengine/WebRequestInterceptor.h"

namespace vk {

class DefaultProfileModule final : public WebEngineModule
{
public:
    // Starts WebEngine (the default profile is its first object) and puts the interceptor on the profile.
    DefaultProfileModule();
    ~DefaultProfileModule() override;

    void expect(const void *page, const QUrl &url, const Headers &headers) override;
    void forget(const void *page) override;
    [[nodiscard]] std::unique_ptr<WebCookieMirror> cookies() override;

private:
    WebRequestInterceptor m_interceptor;
};

} // namespace vk
