// The recruitment campaign's texts and reward thresholds.
#pragma once

namespace vk {

class ViewController;

class CampaignTexts final {
public:
    explicit CampaignTexts(ViewController &vc) : m_vc(vc) { }

    // Downloads the campaign texts.
    void getRecTexts();

private:
    [[maybe_unused]] ViewController &m_vc;
};

} // namespace vk
