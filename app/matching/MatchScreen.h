// The match screen of a mutual like, and recording the match at the match service.
#pragma once

#include "app/model/Records.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"

namespace vk {

class Analytics;
class DeviceRegistration;
class MatchService;
class View;
struct MemberLists;
struct Settings;

class MatchScreen final
{
public:
    MatchScreen(ScreenKit screen, const Settings &settings, MemberLists &member, MatchService &service,
        DeviceRegistration &device, Analytics &analytics)
        : m_screen(screen)
        , m_settings(settings)
        , m_member(member)
        , m_service(service)
        , m_device(device)
        , m_analytics(analytics)
    {
    }

    // "Send melding nå" was pressed: the member wants to write to the new match.
    Signal<> messageNowPressed;
    // The match service's answer to recording a match was taken into the member's matches.
    Signal<> matchAdded;

    // Builds the screen for the matched member, pushes "Ny match!" to them and slides the screen up.
    void showMatchScreen(const VSUser &candidate);
    // Records the match at the match service; its answer updates the match list.
    void updateMatches(const QString &userID);
    // Slides the screen away and removes it.
    void closeMatchView(const Ref<View> &button = {});
    void bringMatchViewToFront();
    // Removes the screen at once (the chat opened from it has slid over it).
    void clearIsMatchView();

private:
    // Completions of its own requests, loads and timers.
    // Reads an add-match answer: one field names an existing match, five or more a new one.
    void addMatchSuccess(const QString &answer);

    ScreenKit m_screen;
    const Settings &m_settings;
    MemberLists &m_member;
    MatchService &m_service;
    DeviceRegistration &m_device;
    Analytics &m_analytics;
    Ref<View> m_matchView;
};

} // namespace vk
